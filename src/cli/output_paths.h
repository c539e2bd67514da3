// The files a run reads and the files it writes, checked against each
// other before anything is written: no output may land on an input, and no
// two outputs may share a path. A path that exists is compared by file
// identity (device and inode, so hard links and symbolic links are seen
// through); one that does not yet exist by its normalised absolute path,
// with the symbolic links of its folders resolved. Standard output ("-")
// carries at most one output; standard input ("-") is compared by the
// identity of what it reads from.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct run_settings_t;

// The name of the JSON report among the outputs.
constexpr const char* json_report_name = "JSON report";

struct run_file_t {
    std::string what; // "the input file" for an input, "witness" for an output, ...
    std::string path; // "-": standard input or standard output
};

// Files named after a path: `prefix` followed by anything, then `suffix`
// (the search graphs beside the input file).
struct file_family_t {
    std::string what;
    std::string prefix;
    std::string suffix;
};

struct run_files_t {
    std::vector<run_file_t> inputs;
    std::vector<run_file_t> outputs;
    std::vector<file_family_t> families; // outputs too
};

// A refused output: the message, and the outputs it involves.
struct output_conflict_t {
    std::string message;
    std::vector<std::string> outputs; // their `what`
};

// The files of the run the settings describe: the input file (or standard
// input), a target file, a trace read; the JSON report, the witness, the
// translated system, a trace written and, when `graphs`, the search graphs.
run_files_t run_files_of(const run_settings_t& settings, bool graphs);

// The first output that lands on an input or on another output, if any.
std::optional<output_conflict_t> find_output_conflict(const run_files_t& files);

// Whether `json_path` is the same file as any other argument of the
// command line (`json_index` is the position of the path in argv): checked
// before the command line is parsed, for a report on a command line the
// parser rejects.
bool named_elsewhere(int argc, char** argv, int json_index);

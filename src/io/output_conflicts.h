// The files a program reads and the files it writes, checked against each
// other before anything is written: no output may land on an input, and no
// two outputs may share a path. Paths are compared as same_file.h does
// (identity where the file exists, normalised path otherwise). Standard
// output ("-") carries at most one output; standard input ("-" among the
// inputs) is compared by the identity of what it reads from.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct run_file_t {
    std::string what; // "the input file" for an input, "witness" for an output, ...
    std::string path; // "-": standard input or standard output
};

// Files named after a path: `prefix` followed by anything, then `suffix`
// (kestrel's search graphs beside the input file); `prefix` is a normal
// path (same_file.h).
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

// The first output that lands on an input or on another output, if any:
// "cannot write the WHAT to PATH: it is INPUT", "the WHAT and the OTHER
// cannot both be written to PATH", or one about a family of files.
std::optional<output_conflict_t> find_output_conflict(const run_files_t& files);

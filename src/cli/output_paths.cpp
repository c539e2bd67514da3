/*
 * Collects the paths a run will read and write, then looks for the first pair that collides.
 * `run_files_of` turns the settings into lists of inputs, outputs and families;
 * `find_output_conflict` compares each output with the inputs, the later outputs and the families,
 * and finally the inputs with the families. Single files are compared by `same_file`, while family
 * members, whose full names are not listed, are matched by the prefix and suffix of their normal
 * path. The checks only query the file system, so an answer holds for the moment of the call.
 */
#include "cli/output_paths.h"

#include "backward/trace.h"
#include "cli/run_settings.h"
#include "model/stdin_input.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct identity_t {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const identity_t& o) const { return dev == o.dev && ino == o.ino; }
};

// The identity of an existing file; standard input's for "-" as an input.
std::optional<identity_t> identity(const std::string& path, bool standard_input = false)
{
    // stat follows symbolic links, so a link has the identity of the file it leads to. Any
    // failure, not just a missing file, gives nothing, and `same_file` then falls back on names.
    struct stat st;
    const int rc = standard_input ? ::fstat(STDIN_FILENO, &st) : ::stat(path.c_str(), &st);
    if (rc != 0)
        return std::nullopt;
    return identity_t{st.st_dev, st.st_ino};
}

// The absolute path with "." and ".." resolved and the symbolic links of the
// folders that exist followed.
std::string normal_path(const std::string& path)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec).lexically_normal();
    if (ec)
        return path;
    // Only the folder is resolved, since the file itself may not exist yet; a link in the last
    // component stays as named. For example, /d/x/../a.json becomes /d/a.json, and if /d is a link
    // to /e, the result is /e/a.json.
    const fs::path folder = fs::weakly_canonical(absolute.parent_path(), ec);
    return ec ? absolute.string() : (folder / absolute.filename()).string();
}

// The same file: by identity when both exist, else by normal path (also
// when one of them is a link to a file not yet created).
bool same_file(const std::string& a, const std::string& b, bool b_is_standard_input = false)
{
    const std::optional<identity_t> ia = identity(a), ib = identity(b, b_is_standard_input);
    if (ia && ib)
        return *ia == *ib;
    // Standard input has no path to compare, so without two identities there is no match; a file
    // not yet created cannot be what it reads from.
    if (b_is_standard_input)
        return false;
    // These canonical paths also resolve a link in the last component, which `normal_path` leaves
    // alone. On an error the path comes back empty, and the test for a non-empty `ca` keeps two
    // failures from counting as a match.
    std::error_code ec;
    const std::string ca = fs::weakly_canonical(a, ec).string();
    const std::string cb = fs::weakly_canonical(b, ec).string();
    return normal_path(a) == normal_path(b) || (!ca.empty() && ca == cb);
}

bool in_family(const std::string& path, const file_family_t& f)
{
    // The length test keeps prefix and suffix from overlapping and the subtraction below from
    // wrapping around. For input /d/a, the prefix /d/a.bw-graph.it_ has 17 characters and .dot has
    // 4, so /d/a.bw-graph.it_3.dot with 22 matches, while anything under 21 cannot.
    const std::string p = normal_path(path);
    return p.size() >= f.prefix.size() + f.suffix.size() && p.compare(0, f.prefix.size(), f.prefix) == 0 &&
           p.compare(p.size() - f.suffix.size(), f.suffix.size(), f.suffix) == 0;
}

std::string refusal(const run_file_t& output, const std::string& why)
{
    return "cannot write the " + output.what + " to " + output.path + ": " + why;
}

std::optional<output_conflict_t> conflict_with_input(const run_file_t& out, const run_files_t& files)
{
    for (const run_file_t& in : files.inputs)
        if (same_file(out.path, in.path, in.path == "-"))
            return output_conflict_t{refusal(out, "it is " + in.what), {out.what}};
    return std::nullopt;
}

std::optional<output_conflict_t> conflict_with_output(const run_file_t& out, const run_file_t& other)
{
    const bool both_standard = out.path == "-" && other.path == "-";
    // Two outputs on "-" conflict; one on "-" and one on a file do not, and "-" never reaches
    // `same_file` as if it were a file name.
    if (!both_standard && (out.path == "-" || other.path == "-" || !same_file(out.path, other.path)))
        return std::nullopt;
    const std::string where = both_standard ? "standard output" : out.path;
    return output_conflict_t{"the " + out.what + " and the " + other.what + " cannot both be written to " + where,
                             {out.what, other.what}};
}

std::optional<output_conflict_t> conflict_with_family(const run_file_t& file, const file_family_t& f, bool output)
{
    // `output` decides which side is refused: an output that falls into the family is refused
    // itself, whereas an input stays and the family is refused, so the conflict then lists only
    // the family.
    if (file.path == "-" || !in_family(file.path, f))
        return std::nullopt;
    if (output)
        return output_conflict_t{refusal(file, "the " + f.what + " are written there"), {file.what, f.what}};
    return output_conflict_t{"cannot write the " + f.what + ": they would overwrite " + file.what + " " + file.path,
                             {f.what}};
}

// The graph files beside the input: the forward tree and the backward
// snapshots (backward/bw_graph.h).
void add_graph_families(run_files_t& files, const std::string& input)
{
    const std::string base = normal_path(input);
    files.families.push_back({"search graphs", base + ".fw-tree.dot", ""});
    files.families.push_back({"search graphs", base + ".bw-graph.it_", ".dot"});
}

} // namespace

run_files_t run_files_of(const run_settings_t& s, bool graphs)
{
    run_files_t files;
    const std::string& input = s.problem.input_file;
    if (!input.empty())
        files.inputs.push_back({input == "-" ? "standard input" : "the input file", input});
    std::error_code ec;
    const std::string& target = s.problem.target;
    // A target that is not an existing regular file is not counted as an input. The error code
    // overload makes a failed lookup count as "no file" instead of throwing.
    if (!target.empty() && fs::is_regular_file(target, ec))
        files.inputs.push_back({"the target file", target});
    if (s.read_trace && !input.empty())
        files.inputs.push_back({"the exploration trace read", trace_path(input)});
    if (!s.json_file.empty())
        files.outputs.push_back({json_report_name, s.json_file});
    if (!s.witness_file.empty())
        files.outputs.push_back({"witness", s.witness_file});
    if (!s.print_tts.empty())
        files.outputs.push_back({"translated system", s.print_tts});
    // Traces and graphs beside an input that is no regular file, and a trace
    // both read and written, are refused on their own (validate_settings).
    if (s.write_trace && !s.read_trace && can_write_beside(input))
        files.outputs.push_back({"exploration trace", trace_path(input)});
    if (graphs && can_write_beside(input))
        add_graph_families(files, input);
    return files;
}

std::optional<output_conflict_t> find_output_conflict(const run_files_t& files)
{
    for (std::size_t i = 0; i < files.outputs.size(); ++i) {
        const run_file_t& out = files.outputs[i];
        // An output on "-" cannot overwrite an input, even when the input is "-" too, because one
        // is standard output and the other standard input.
        if (out.path != "-")
            if (auto c = conflict_with_input(out, files))
                return c;
        // Starting at i + 1 checks each pair of outputs once and never an output against itself.
        for (std::size_t j = i + 1; j < files.outputs.size(); ++j)
            if (auto c = conflict_with_output(out, files.outputs[j]))
                return c;
        for (const file_family_t& f : files.families)
            if (auto c = conflict_with_family(out, f, true))
                return c;
    }
    for (const run_file_t& in : files.inputs)
        for (const file_family_t& f : files.families)
            if (auto c = conflict_with_family(in, f, false))
                return c;
    return std::nullopt;
}

bool named_elsewhere(int argc, char** argv, int json_index)
{
    const std::string arg = argv[json_index];
    const std::string json_path = arg.rfind("--json=", 0) == 0 ? arg.substr(7) : arg;
    // If the report file does not exist yet, no other argument can name the same existing file, so
    // there is nothing to protect.
    if (json_path == "-" || !identity(json_path))
        return false;
    for (int i = 1; i < argc; ++i) {
        if (i == json_index)
            continue;
        std::string word = argv[i];
        // Without parsing, it is unknown which arguments are paths, so any word that names an
        // existing file is compared. An option such as --witness=out.json is reduced to out.json
        // first.
        if (const std::size_t eq = word.find('='); word.rfind("--", 0) == 0 && eq != std::string::npos)
            word = word.substr(eq + 1);
        if (!word.empty() && word != "-" && identity(word) && same_file(json_path, word))
            return true;
    }
    return false;
}

/*
 * Gathers the files a run reads and writes from its settings, each with a label, and tells whether
 * a report path is also named by another command-line word. run_files_of compares nothing itself:
 * it only fills the lists of inputs, outputs and families. named_elsewhere needs no settings and
 * compares the raw arguments on its own.
 */
#include "cli/output_paths.h"

#include "backward/trace.h"
#include "cli/run_settings.h"
#include "io/same_file.h"
#include "model/stdin_input.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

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
    // With the error code, is_regular_file returns false instead of throwing, so a target that
    // does not name a regular file is just left out.
    std::error_code ec;
    const std::string& target = s.problem.target;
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

bool named_elsewhere(int argc, char** argv, int json_index)
{
    const std::string arg = argv[json_index];
    // Both spellings are taken: "--json=out.json" gives "out.json" (7 is the length of the
    // prefix), and a path in a word of its own stays whole.
    const std::string json_path = arg.rfind("--json=", 0) == 0 ? arg.substr(7) : arg;
    if (json_path == "-" || !file_identity(json_path))
        return false;
    for (int i = 1; i < argc; ++i) {
        if (i == json_index)
            continue;
        std::string word = argv[i];
        // Only words starting with "--" are cut, at their first '=': "--witness=a=b" gives "a=b",
        // while a bare "a=b" is kept as a file name.
        if (const std::size_t eq = word.find('='); word.rfind("--", 0) == 0 && eq != std::string::npos)
            word = word.substr(eq + 1);
        if (!word.empty() && word != "-" && file_identity(word) && same_file(json_path, word))
            return true;
    }
    return false;
}

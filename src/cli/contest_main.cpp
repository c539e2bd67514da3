/*
 * Copies the command line's run settings into the contest's own settings and starts the
 * examination, handing it the engine search as a callback that takes the run and its deadline.
 */
#include "cli/contest_main.h"

#include "cli/contest_search.h"
#include "contest/examination.h"

#include <filesystem>

namespace {

// The instance folder: the input as given, or the folder of a model.pnml.
std::string instance_folder(const std::string& input)
{
    const std::filesystem::path p(input);
    // For a/model.pnml the folder is a; a bare model.pnml has no parent path, so the current
    // folder is used.
    if (p.extension() == ".pnml")
        return p.has_parent_path() ? p.parent_path().string() : ".";
    return input;
}

} // namespace

int run_contest(const run_settings_t& s)
{
    contest_settings_t c;
    c.examination = s.mcc_examination;
    c.folder = instance_folder(s.problem.input_file);
    c.wall_seconds = s.wall_limit;
    c.memory_mb = s.mem_limit;
    c.witness_file = s.witness_file;
    c.json_file = s.json_file;
    const unsigned memory_mb = s.mem_limit;
    c.search = [memory_mb](contest_run_t& run, contest_clock_t::time_point deadline) {
        answer_by_search(run, deadline, memory_mb);
    };
    return run_examination(c);
}

/*
 * Answers the questions about an exploration mode, from its text to the searches it runs, by
 * looking up its row in a single table, so a new mode needs one row there and no further cases.
 */
#include "cli/run_mode.h"

#include "model/message_text.h"

#include <algorithm>
#include <stdexcept>

namespace {

struct mode_entry_t {
    run_mode_t mode;
    const char* text;
    std::vector<stage_t> stages;
};

const std::vector<mode_entry_t>& mode_table()
{
    // Built on first use and kept until the program ends, so the texts and stage lists handed out
    // by reference stay valid.
    static const std::vector<mode_entry_t> table = {
        {run_mode_t::concurrent, "C", {stage_t::concurrent}},
        {run_mode_t::forward, "F", {stage_t::forward}},
        {run_mode_t::backward, "B", {stage_t::backward}},
        {run_mode_t::forward_then_backward, "FB", {stage_t::forward, stage_t::backward}},
        {run_mode_t::concurrent_with_traces, "FC", {stage_t::concurrent}},
    };
    return table;
}

const mode_entry_t& entry(run_mode_t mode)
{
    for (const mode_entry_t& e : mode_table())
        if (e.mode == mode)
            return e;
    // Reached only for a mode without a row.
    throw std::logic_error("unknown exploration mode");
}

bool has_stage(run_mode_t mode, stage_t a, stage_t b)
{
    const std::vector<stage_t>& stages = entry(mode).stages;
    // A concurrent stage counts for both searches, so "C" runs forward and backward, while "F" has
    // no stage that `runs_backward` accepts.
    return std::any_of(stages.begin(), stages.end(), [&](stage_t s) { return s == a || s == b; });
}

} // namespace

run_mode_t run_mode_value(const std::string& text)
{
    // The match is exact, so "fb" is rejected.
    for (const mode_entry_t& e : mode_table())
        if (text == e.text)
            return e.mode;
    throw std::logic_error("Invalid mode \"" + shown(text) + "\" (C, F, B, FB or FC)");
}

const char* run_mode_text(run_mode_t mode) { return entry(mode).text; }

const std::vector<stage_t>& run_mode_stages(run_mode_t mode) { return entry(mode).stages; }

bool runs_forward(run_mode_t mode) { return has_stage(mode, stage_t::forward, stage_t::concurrent); }

bool runs_backward(run_mode_t mode) { return has_stage(mode, stage_t::backward, stage_t::concurrent); }

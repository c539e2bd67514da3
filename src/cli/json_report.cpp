/*
 * Turns the record of a run into a single JSON object and delivers it to a file or to standard
 * output. write_json_report asks json_report_text for the text, which serializes the object
 * json_report assembles from the section helpers. The top-level keys are the same for every run: a
 * section or text with nothing to tell is null, not left out. Failures to write come back as text,
 * empty on success.
 */
#include "cli/json_report.h"

#include "cli/output_mode.h"
#include "cli/output_paths.h"
#include "cli/run_settings.h"
#include "run/output_files.h"

#include <stdexcept>

using nlohmann::json;

namespace {

// The library makes an object of a brace list only when every entry is a pair that starts with a
// string; otherwise it becomes an array. Here {{"wall", 1.5}, {"cpu", 2.0}} gives
// {"wall":1.5,"cpu":2.0}.
json phase_json(const phase_time_t& t) { return {{"wall", t.wall}, {"cpu", t.cpu}}; }

// Written even when the search did not run, so a reader has to look at "ran" before using the
// figures.
json forward_json(const forward_summary_t& f)
{
    return {{"ran", f.ran},
            {"finished_first", f.finished_first},
            {"iterations", f.iterations},
            {"accelerations", f.accelerations},
            {"max_acceleration_depth", f.max_acceleration_depth},
            {"max_depth", f.max_depth},
            {"max_width", f.max_width},
            {"state_blocked", f.state_blocked}};
}

json backward_json(const backward_summary_t& b)
{
    return {{"ran", b.ran},
            {"finished_first", b.finished_first},
            {"work_iterations", b.work_iterations},
            {"prune_iterations", b.prune_iterations},
            {"new_states", b.new_states},
            {"max_depth", b.max_depth},
            {"max_width", b.max_width}};
}

json relaxation_json(const relaxation_summary_t& r)
{
    // Null keeps a relaxation that was never built apart from one that was built and pruned
    // nothing.
    if (!r.built)
        return nullptr;
    return {{"predecessors_asked", r.predecessors_asked},
            {"predecessors_pruned", r.predecessors_pruned},
            {"solver_prune_queries", r.solver_prune_queries},
            {"prune_simplex_iterations", r.prune_simplex_iterations},
            {"prune_solver_work", r.prune_solver_work},
            {"prune_budget", r.prune_budget},
            {"prune_search_work", r.prune_search_work},
            {"prune_over_budget", r.prune_over_budget},
            {"prune_cut_by_budget", r.prune_cut_by_budget}};
}

json evidence_json(const evidence_summary_t& e)
{
    // The driver fills this summary only for a confirmed outcome, so a run cut short reports null.
    if (!e.present)
        return nullptr;
    return {{"kind", e.kind},
            {"size", e.size},
            {"checked", e.checked},
            {"found_by", e.found_by},
            {"find_seconds", e.find_seconds},
            {"check_seconds", e.check_seconds}};
}

json text_or_null(const std::string& text) { return text.empty() ? json(nullptr) : json(text); }

std::string join_errors(const std::vector<std::string>& errors)
{
    std::string text;
    // The parentheses matter: without them the first error would be dropped, leaving the text
    // empty for good. "a" and "b" give "a; b".
    for (const std::string& e : errors)
        text += (text.empty() ? "" : "; ") + e;
    return text;
}

} // namespace

json json_report(const run_report_t& r)
{
    // This json type keeps its keys sorted, so the order of the assignments does not show in the
    // output.
    json j;
    j["tool"] = "kestrel";
    j["version"] = kestrel_version;
    j["input_file"] = text_or_null(r.input_file);
    j["target"] = text_or_null(r.target);
    j["initial"] = {{"shared", r.i_shared}, {"local", r.i_local}, {"single", r.i_single}};
    j["mode"] = text_or_null(r.mode);
    j["status"] = run_status_name(r.status);
    j["message"] = text_or_null(r.message);
    j["exit_status"] = r.exit_status;
    j["decided_by"] = text_or_null(r.decided_by);
    j["time"] = {{"reading", phase_json(r.reading)},
                 {"searching", phase_json(r.searching)},
                 {"evidence", phase_json(r.evidence)},
                 {"total", phase_json(r.total)}};
    // Asked for here, not taken from the record, so it belongs to the moment the report is built.
    j["peak_rss_kib"] = peak_rss_kib();
    j["evidence"] = evidence_json(r.evidence_found);
    j["forward"] = forward_json(r.forward);
    j["backward"] = backward_json(r.backward);
    j["relaxation"] = relaxation_json(r.relaxation);
    j["error"] = r.write_errors.empty() ? json(nullptr) : json(join_errors(r.write_errors));
    return j;
}

// Indent -1 means compact output, and line breaks inside strings are escaped, so the report is
// exactly one line.
std::string json_report_text(const run_report_t& report)
{
    // Invalid UTF-8 in a path or a message is replaced rather than thrown.
    return json_report(report).dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

std::string write_json_report(const std::string& path, const run_report_t& report)
{
    const std::string text = json_report_text(report);
    if (path == "-") {
        // The flush comes before the test below because a buffered write may fail only when
        // flushed.
        result_stream() << text << std::flush;
        return result_stream() ? "" : "cannot write the JSON report to standard output";
    }
    try {
        write_file_atomically(path, text, json_report_name);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

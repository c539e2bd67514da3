/*
 * Fills the run report from the engines' global counters and the final execution state.
 * `record_searches` copies what each search did, `record_outcome` turns the execution state into a
 * status, an exit status and the deciding search, and `close_report` adds the total time and the
 * write errors. `record_outcome` relies on the flags copied by `record_searches`, so it has to
 * come after it; `close_report` belongs at the end, because it clears the finished-first flags of
 * a run without a verdict.
 */
#include "cli/run_report.h"

#include "run/coordination.h"
#include "run/counters.h"
#include "run/exit_status.h"
#include "run/output_files.h"
#include "run/proc_memory.h"

#include <chrono>
#include <ctime>

run_report_t run_report;

const char* run_status_name(run_status_t status)
{
    switch (status) {
    case status_safe:
        return "SAFE";
    case status_unsafe:
        return "UNSAFE";
    case status_timeout:
        return "TIMEOUT";
    case status_memout:
        return "MEMOUT";
    case status_unknown:
        return "UNKNOWN";
    case status_interrupted:
        return "INTERRUPTED";
    default:
        return "ERROR";
    }
}

phase_clock_t phase_clock_now()
{
    phase_clock_t now;
    // The steady clock's zero point is arbitrary, so the value only has meaning as a difference
    // between two readings, as in `time_since`. Clock adjustments do not disturb it.
    now.wall = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    timespec cpu{};
    // Process CPU time adds up all threads: two engine threads busy for 3 seconds use about 6
    // seconds of CPU, so `cpu` can exceed `wall`.
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu) == 0)
        now.cpu = static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) / 1e9;
    return now;
}

phase_time_t time_since(const phase_clock_t& start)
{
    const phase_clock_t now = phase_clock_now();
    phase_time_t t;
    t.wall = now.wall - start.wall;
    t.cpu = now.cpu - start.cpu;
    return t;
}

std::uint64_t peak_rss_kib() { return proc_memory_kib(vm_hwm); }

void record_searches(run_report_t& report, bool forward_ran, bool backward_ran)
{
    forward_summary_t& f = report.forward;
    f.ran = forward_ran;
    f.finished_first = shared_fw_finised_first;
    f.iterations = f_its;
    f.accelerations = accelerations;
    f.max_acceleration_depth = max_accel_depth;
    f.max_depth = ctr_fw_maxdepth;
    f.max_width = ctr_fw_maxwidth;
    f.state_blocked = fw_state_blocked;
    backward_summary_t& b = report.backward;
    b.ran = backward_ran;
    b.finished_first = shared_bw_finised_first;
    b.work_iterations = witeration;
    b.prune_iterations = piteration;
    b.new_states = ctr_state_new;
    b.max_depth = ctr_bw_maxdepth;
    b.max_width = ctr_bw_maxwidth;
}

namespace {

// The search whose result stands: the one that found the target, or the
// one that finished first; a search run alone decides by itself.
std::string deciding_search(const run_report_t& r, bool unsafe)
{
    if (r.forward.ran && !r.backward.ran)
        return "forward";
    if (r.backward.ran && !r.forward.ran)
        return "backward";
    // Decides only when exactly one search is marked as first; with both or neither marked, the
    // tests below choose.
    if (r.forward.finished_first != r.backward.finished_first)
        return r.forward.finished_first ? "forward" : "backward";
    // For an unsafe result, a cleared `fw_safe` credits the forward search with the target;
    // otherwise the backward search gets it.
    if (unsafe)
        return !fw_safe ? "forward" : "backward";
    // For a safe result, a forward search that was blocked on states is not given the credit.
    return r.forward.state_blocked ? "backward" : "forward";
}

} // namespace

void close_report(run_report_t& report)
{
    report.total = time_since(report.start);
    if (report.status != status_safe && report.status != status_unsafe) {
        // A search that ended first because it was stopped decided nothing.
        report.forward.finished_first = false;
        report.backward.finished_first = false;
    }
    report.write_errors = write_failures();
}

void record_outcome(run_report_t& report, bool unsafe)
{
    // Starting values that some cases keep: a timeout or memout leaves `exit_safe` and an empty
    // `decided_by`, so only the status tells it from a safe run.
    report.exit_status = exit_safe;
    report.decided_by.clear();

    switch (execution_state.load()) {
    case exec_successful:
        report.status = unsafe ? status_unsafe : status_safe;
        report.exit_status = unsafe ? exit_unsafe : exit_safe;
        report.decided_by = deciding_search(report, unsafe);
        return;
    case exec_timeout:
        report.status = status_timeout;
        return;
    case exec_memout:
        report.status = status_memout;
        return;
    case exec_interrupted:
        // SIGTERM: both engines were stopped.
        report.status = status_interrupted;
        report.exit_status = exit_terminated;
        return;
    default:
        // The first SIGINT stops the forward search; a run that then has no
        // verdict was cut short by the user rather than by its own bounds.
        report.status = first_interrupt ? status_unknown : status_interrupted;
    }
}

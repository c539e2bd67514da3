// The outcome of one run as scripts read it: what was asked, how the run
// ended, how long each phase took and what the searches did. Set-up and
// the driver fill it as the run goes; at the end it feeds both the JSON
// report and the one line of --quiet, so the two always agree.
//
// Invariant: `status` is one of the texts of `run_status_t` and
// `exit_status` is the status the process returns with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum run_status_t { status_safe, status_unsafe, status_timeout, status_memout, status_unknown,
                    status_interrupted, status_error };

// "SAFE", "UNSAFE", "TIMEOUT", "MEMOUT", "UNKNOWN", "INTERRUPTED", "ERROR".
const char* run_status_name(run_status_t status);

// Wall-clock and CPU seconds (all threads) of one phase of the run.
struct phase_time_t {
    double wall = 0;
    double cpu = 0;
};

// A point in time on both clocks; `time_since` gives the phase from it to now.
struct phase_clock_t {
    double wall = 0;
    double cpu = 0;
};

struct forward_summary_t {
    bool ran = false;
    bool finished_first = false;
    std::uint64_t iterations = 0;
    std::uint64_t accelerations = 0;
    std::uint64_t max_acceleration_depth = 0;
    std::uint64_t max_depth = 0;
    std::uint64_t max_width = 0;
    bool state_blocked = false;
};

struct backward_summary_t {
    bool ran = false;
    bool finished_first = false;
    std::uint64_t work_iterations = 0;
    std::uint64_t prune_iterations = 0;
    std::uint64_t new_states = 0;
    std::uint64_t max_depth = 0;
    std::uint64_t max_width = 0;
};

// The relaxation's pruning of the backward search and its budget
// (backward/relax_use.h); `built` false when no relaxation was built.
struct relaxation_summary_t {
    bool built = false;
    std::uint64_t predecessors_asked = 0;
    std::uint64_t predecessors_pruned = 0;
    std::uint64_t solver_prune_queries = 0;
    std::uint64_t prune_simplex_iterations = 0;
    std::uint64_t prune_solver_work = 0;       // what the budget bounds: iterations weighed by program size
    std::uint64_t prune_budget = 0;            // the solver work the budget allowed at the end
    std::uint64_t prune_search_work = 0;       // the search's work the budget is a share of
    std::uint64_t prune_over_budget = 0;       // solver queries not asked for the budget
    std::uint64_t prune_cut_by_budget = 0;     // asked, and ended by what was left of it
};

struct evidence_summary_t {
    bool present = false;   // evidence was found for the verdict
    std::string kind;       // "run", "certificate" or "invariant"
    std::uint64_t size = 0; // steps of the run, states of the certificate or invariant
    bool checked = false;   // confirmed by the independent checker in this run
    std::string found_by;
    double find_seconds = 0;  // finding it (wall time)
    double check_seconds = 0; // checking it
};

struct run_report_t {
    // What was asked (as given on the command line).
    std::string input_file;
    std::string target;
    unsigned i_shared = 0;
    unsigned i_local = 0;
    bool i_single = false;
    std::string mode;

    // How the run ended.
    run_status_t status = status_error;
    std::string message; // why, for ERROR; empty otherwise
    int exit_status = 1;
    std::string decided_by; // "forward" or "backward"; empty without a verdict

    phase_clock_t start; // when main started: the total time runs from here
    phase_time_t reading, searching, evidence;
    phase_time_t total; // from `start` to the end of the run
    forward_summary_t forward;
    backward_summary_t backward;
    relaxation_summary_t relaxation;
    evidence_summary_t evidence_found;
    std::vector<std::string> write_errors; // outputs refused or not written, in order
};

// The one report of this process.
extern run_report_t run_report;

phase_clock_t phase_clock_now();
phase_time_t time_since(const phase_clock_t& start);

// Peak resident set size of this program in KiB (VmHWM, proc_memory.h): not
// that of the process it was started from.
std::uint64_t peak_rss_kib();

// Copies the engines' counters and flags into `report` after they joined.
void record_searches(run_report_t& report, bool forward_ran, bool backward_ran);

// Sets status and exit status from the engines' flags after they ended:
// a verdict when `execution_state` is successful, otherwise the reason.
void record_outcome(run_report_t& report, bool unsafe);

// Completes the report as the run ends: the total time, the outputs that
// could not be written, and no search finished first without a verdict.
void close_report(run_report_t& report);

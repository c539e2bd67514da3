#include "cli/driver.h"

#include "backward/bw.h"
#include "backward/relax_use.h"
#include "cli/interrupt_report.h"
#include "cli/run_mode.h"
#include "cli/run_report.h"
#include "cli/signals.h"
#include "cli/status_line.h"
#include "cli/verdict_evidence.h"
#include "core/complement.h"
#include "core/lowerset.h"
#include "core/types.h"
#include "forward/fw.h"
#include "model/net.h"
#include "run/coordination.h"
#include "run/counters.h"
#include "run/exit_status.h"
#include "run/graph.h"
#include "run/limits.h"
#include "run/lockstep.h"
#include "run/proc_memory.h"
#include "run/progress.h"
#include "run/run_threads.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/lexical_cast.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/thread.hpp>
#include <cassert>
#include <exception>
#include <iostream>
#include <new>

namespace {

boost::posix_time::ptime local_now() { return boost::posix_time::microsec_clock::local_time(); }

// The time an engine run took: up to `finish_time` when an engine stamped it,
// otherwise up to now (both engines ended at the same moment, or a lone
// forward search that blocked a successor never stamps it).
std::string elapsed_since(boost::posix_time::ptime start)
{
    const boost::posix_time::ptime end = finish_time.is_not_a_date_time() ? local_now() : finish_time;
    return time_diff_str(end, start);
}

// An engine body for a thread: an exception it raises is kept for the driver
// to rethrow after the join, and the other engine is told to stop by the
// done flag it tests. Running out of memory where the engine itself cannot
// catch it (while it sets up) ends the run as MEMOUT like anywhere else.
struct engine_task_t {
    std::exception_ptr error;

    template <class F> void run(F body, std::atomic<bool>& done_flag, const char* memout_message)
    {
        try {
            body();
        } catch (const std::bad_alloc&) {
            end_run_out_of_memory(memout_message);
            done_flag = true;
        } catch (...) {
            error = std::current_exception();
            done_flag = true;
        }
    }
};

// An orchestration note, written under the output lock so that it never
// lands inside a line that an engine is printing. It never throws: the main
// thread writes it while the engine threads run.
void note(const char* text) noexcept
{
    try {
        const boost::lock_guard<boost::mutex> lock(shared_cout_mutex);
        dout << text << std::endl;
    } catch (...) {
        // a note that cannot be written is left out
    }
}

// The evidence for the verdict, found after the engines have ended. The time
// and memory limits still hold: running into either ends the run without a
// verdict, as it would have during the engines.
evidence_outcome_t find_evidence(const run_settings_t& rs, bool unsafe, bool relaxed)
{
    evidence_settings_t es;
    es.input_file = net.filename; // the path read, also for a model from standard input
    es.problem.target.shared = net.target->shared;
    es.problem.target.locals = {};
    for (const local_count_t& e : net.target->local)
        es.problem.target.locals.add(e.local, e.count);
    es.problem.i_shared = rs.problem.i_shared;
    es.problem.i_local = rs.problem.i_local;
    es.problem.single = rs.problem.i_single;
    es.witness_file = rs.witness_file;
    es.check = rs.check;
    try {
        const boost::posix_time::ptime start = local_now();
        const evidence_outcome_t outcome = settle_evidence(es, {unsafe, relaxed}, evidence_handover,
                                                           [] { return execution_state != exec_successful; });
        evidence_handover.reached.clear(); // the largest part, not needed any more
        evidence_handover.backward_states.clear();
        if (outcome.path_unusable)
            std::cerr << warning("no run follows the forward search's path to the target") << std::endl;
        if (outcome.reached_unusable)
            std::cerr << warning("the forward search's reached states are not closed under successors") << std::endl;
        if (outcome.backward_unusable)
            std::cerr << warning("the backward search's minimal states lead to an initial state") << std::endl;
        if (outcome.status == evidence_outcome_t::cut_short)
            std::cerr << "the search for evidence was stopped; no verdict" << std::endl;
        if (!outcome.engine_rejected.empty())
            std::cerr << warning("the backward search's expanded states are no certificate: " +
                                 outcome.engine_rejected)
                      << std::endl;
        if (!outcome.net_fallback.empty())
            std::cerr << warning("no certificate over the net's places (" + outcome.net_fallback +
                                 "); the certificate is about the translation")
                      << std::endl;
        if (outcome.status == evidence_outcome_t::confirmed) {
            run_report.evidence_found = {true,           outcome.kind,         outcome.size,         outcome.checked,
                                         outcome.found_by, outcome.find_seconds, outcome.check_seconds};
            statsout << "evidence: " << (unsafe ? "a run of " : "a certificate of ") << outcome.size
                     << (*outcome.unit ? std::string(" ") + outcome.unit
                         : unsafe          ? " steps"
                         : relaxed         ? " stages"
                                           : " states")
                     << ", found by the " << outcome.found_by
                     << " in " << outcome.find_seconds << " s" << std::endl;
            if (outcome.checked)
                statsout << "evidence check time (s)         : " << outcome.check_seconds << std::endl;
            statsout << "evidence time (s)               : " << time_diff_str(local_now(), start) << std::endl;
        }
        return outcome;
    } catch (const std::bad_alloc&) {
        std::cerr << fatal("the search for evidence reached the memory limit") << std::endl;
        execution_state = exec_memout;
        lift_mem_limit();
        evidence_outcome_t out;
        out.status = evidence_outcome_t::cut_short;
        return out;
    }
}

// A helper thread (memory monitor, progress table) runs only when its
// interval is set. One that cannot be created ends the run as MEMOUT; the
// run goes on without it and ends at the engines' next test.
template <class F> boost::thread start_helper(unsigned interval_ms, F body)
{
    if (interval_ms == 0)
        return boost::thread();
    try {
        return start_thread(helper_stack_bytes, [body] { run_helper(body); });
    } catch (const std::exception&) {
        end_run_out_of_memory("a helper thread could not be started");
        return boost::thread();
    }
}

void stop_helper(boost::thread& helper)
{
    if (!helper.joinable())
        return;
    helper.interrupt();
    helper.join();
}

// Waits for an engine thread, with the orchestration notes around it (the
// first one null when it was written already).
void join_engine(boost::thread& engine, const char* waiting, const char* joined)
{
    if (waiting)
        note(waiting);
    if (engine.joinable())
        engine.join();
    note(joined);
}

boost::thread start_progress(const run_settings_t& rs)
{
    return start_helper(rs.progress_ms, [ms = rs.progress_ms] { print_bw_stats(ms, "stdout"); });
}

// The stores the searches share across the stages of a run: the forward
// search's projections (what it hands over) and the backward search's
// complement of the upward closure.
struct search_stores_t {
    complement_vec C;
    lowerset_vec store;

    explicit search_stores_t(unsigned k)
        : C(k, static_cast<unsigned>(BState::S), static_cast<unsigned>(BState::L)),
          store(k, static_cast<unsigned>(BState::S))
    {
    }
};

// Runs one stage under the stage clock and the progress table, and prints
// its time as "total time (LABEL): ".
template <class F> void timed_stage(const run_settings_t& rs, const char* label, F body)
{
    finish_time = boost::posix_time::ptime();
    const boost::posix_time::ptime start = local_now();
    boost::thread progress = start_progress(rs);
    try {
        body();
    } catch (...) {
        stop_helper(progress);
        throw;
    }
    stop_helper(progress);
    std::cout << "total time (" << label << "): " << elapsed_since(start) << std::endl;
}

void run_forward_alone(const run_settings_t& rs, search_stores_t& st)
{
    set_first_interrupt_note(rs.mode == run_mode_t::forward ? note_forward_alone : note_forward_then_backward);
    mark_search_started(true, false);
    st.store.project_and_insert(net.init, shared_cmb_deque, false, -1);
    timed_stage(rs, "fw", [&] {
        do_fw_bfs(&net, rs.acc_bound, &st.store, &shared_cmb_deque, false, rs.fw_order);
        shared_fw_done = false;
    });
}

void run_backward_alone(const run_settings_t& rs, search_stores_t& st)
{
    set_first_interrupt_note(note_backward);
    mark_search_started(false, true);
    timed_stage(rs, "bw", [&] {
        Pre2(&net, rs.k, rs.bw_order, &st.C, rs.trace, false);
        shared_bw_done = false;
    });
}

// The relaxation's pruning figures for the report, before it is dropped.
void record_relaxation(relaxation_summary_t& r)
{
    const relax_prune_work_t w = relax_prune_work();
    r.built = w.built;
    r.predecessors_asked = w.ctr_predecessors_asked;
    r.predecessors_pruned = w.ctr_predecessors_pruned;
    r.solver_prune_queries = w.ctr_solver_prune_queries;
    r.prune_simplex_iterations = w.ctr_prune_iterations;
    r.prune_solver_work = w.ctr_prune_work;
    r.prune_budget = relax_prune_budget_now();
    r.prune_search_work = w.ctr_search_work;
    r.prune_over_budget = w.ctr_over_budget;
    r.prune_cut_by_budget = w.ctr_cut_by_budget;
}

// Whether the relaxation's question about the target is asked on the
// backward search's thread while the forward search already runs, instead
// of before both: in the concurrent modes, outside lockstep (whose epochs
// would then depend on how long the question takes). A forward search that
// decides first cuts the question short, which on a large net saves the
// whole of it.
bool races_relaxation(const run_settings_t& rs)
{
    const std::vector<stage_t>& stages = run_mode_stages(rs.mode);
    return relax_mode != relax_off && !rs.deterministic && stages.size() == 1 && stages[0] == stage_t::concurrent;
}

// Set when the relaxation, asked on the backward search's thread, ruled the
// target out before the forward search decided.
bool relaxation_won = false;

// The backward search's thread when the relaxation races: the question
// first, then the backward search unless the answer decided the run. The
// relaxation wins only when the forward search has not ended before it; the
// done flag that stops the forward search is raised only after that test,
// under the same lock as an ending search's, so that a forward search
// stopped by it never counts as having ended first.
void ask_relaxation_then_search_backward(const run_settings_t& rs, search_stores_t& st)
{
    if (relaxation_rules_out_target(net)) {
        const boost::lock_guard<boost::mutex> lock(shared_cout_mutex);
        relaxation_won = !shared_fw_done;
        if (relaxation_won) {
            shared_bw_done = true;
            return;
        }
    }
    Pre2(&net, rs.k, rs.bw_order, &st.C, rs.trace, false);
}

// Both searches on two engine threads, the main thread waiting for both. A
// thread that cannot be created ends the run as MEMOUT; an engine already
// started ends at its next test of the execution state. An exception an
// engine raised is raised here after both joined.
void run_both_concurrently(const run_settings_t& rs, search_stores_t& st)
{
    set_first_interrupt_note(note_concurrent);
    mark_search_started(true, true);
    reset_coordination();
    st.store.clear();
    st.store.project_and_insert(net.init, shared_cmb_deque, false, -1);
    st.C.clear();
    lockstep.start(rs.deterministic, rs.epoch.first, rs.epoch.second, &shared_cmb_deque);
    mu_list* const fw_out = lockstep.forward_out(&shared_cmb_deque);
    struct lockstep_stop_t {
        ~lockstep_stop_t() { lockstep.stop(); }
    } lockstep_stop;
    timed_stage(rs, "conc", [&] {
        engine_task_t fw_task, bw_task;
        boost::thread fw_thread, bw_thread;
        // In lockstep the note comes before the forward search can print
        // anything, so that the output's order does not depend on the threads.
        const char* waiting_for_fw = "waiting for fw...";
        if (lockstep.on()) {
            note(waiting_for_fw);
            waiting_for_fw = nullptr;
        }
        try {
            fw_thread = start_thread(engine_stack_bytes, [&] {
                fw_task.run([&] { do_fw_bfs(&net, rs.acc_bound, &st.store, fw_out, true, rs.fw_order); },
                            shared_fw_done, "forward exploration reached the memory limit");
            });
            bw_thread = start_thread(engine_stack_bytes, [&] {
                bw_task.run(
                    [&] {
                        if (races_relaxation(rs))
                            ask_relaxation_then_search_backward(rs, st);
                        else
                            Pre2(&net, rs.k, rs.bw_order, &st.C, rs.trace, false);
                    },
                    shared_bw_done, "backward exploration reached the memory limit");
            });
        } catch (const std::exception&) {
            end_run_out_of_memory("the engine threads could not be started");
        }
        join_engine(fw_thread, waiting_for_fw, "fw joined");
        join_engine(bw_thread, "waiting for bw...", "bw joined");
        lockstep.print_statistics(statsout);
        // How long the other search took to stop once one had finished: the
        // evidence waits for it.
        if (!finish_time.is_not_a_date_time())
            statsout << "other search stopped after (s) : " << time_diff_str(local_now(), finish_time) << std::endl;
        if (fw_task.error)
            std::rethrow_exception(fw_task.error);
        if (bw_task.error)
            std::rethrow_exception(bw_task.error);
    });
}

// The stores of the last run. They are freed when the next run starts, not
// when this one ends: freeing gigabytes of small nodes takes seconds that
// a run's limit has not granted, and the process ends soon after a run.
search_stores_t& fresh_stores(unsigned k)
{
    static search_stores_t* last = nullptr;
    delete last;
    last = nullptr;
    last = new search_stores_t(k);
    return *last;
}

// Runs the stages of the mode in order.
void run_modes(const run_settings_t& rs)
{
    search_stores_t& stores = fresh_stores(rs.k);
    for (const stage_t stage : run_mode_stages(rs.mode))
        switch (stage) {
        case stage_t::forward:
            run_forward_alone(rs, stores);
            break;
        case stage_t::backward:
            run_backward_alone(rs, stores);
            break;
        case stage_t::concurrent:
            run_both_concurrently(rs, stores);
            break;
        }
}

// What decided the target: the linear relaxation when it ruled the target
// out, otherwise the searches of the mode; and whether the searches ran.
struct decision_t {
    bool relaxed = false;
    bool searched = false;
};

// A run that asked for search graphs and got none says so, and why.
void report_unwritten_graphs(const decision_t& d)
{
    if (graph_type == none || graph_files_due() > 0)
        return;
    std::cerr << "no search graph written: ";
    if (d.searched)
        std::cerr << "no search got to write one before the run ended";
    else if (d.relaxed)
        std::cerr << "the linear relaxation decided the target before any search ran (with --relax off the "
                     "searches run and write their graphs)";
    else
        std::cerr << "the run ended before any search ran";
    std::cerr << std::endl;
}

// Decides the target: the relaxation first and then the searches, or both
// at once when the relaxation races (see races_relaxation). Running out of
// memory in the main thread (the stores of the searches, an engine run here
// before it can catch it) ends the run as MEMOUT.
decision_t decide(const run_settings_t& rs)
{
    decision_t d;
    relaxation_won = false;
    try {
        net.settle_kept();
        const bool race = races_relaxation(rs);
        d.relaxed = relax_mode != relax_off && !race && relaxation_rules_out_target(net);
        if (!d.relaxed) {
            d.searched = true;
            run_modes(rs);
            d.relaxed = relaxation_won;
            // Both are sound: a target the relaxation rules out is never
            // covered, so the forward search cannot have found it.
            assert(!d.relaxed || fw_safe);
        }
        if (d.relaxed)
            statsout << "decided by: linear relaxation (" << relaxation_decided_by() << ")" << std::endl;
    } catch (const std::bad_alloc&) {
        end_run_out_of_memory("setting up the searches reached the memory limit");
    } catch (const work_stopped_t&) {
        // A limit or a signal ended the set-up (net.settle_kept): the
        // execution state says which, and the run ends without a verdict.
    }
    report_unwritten_graphs(d);
    return d;
}

// The evidence for a verdict, when asked: false when it failed (the run then
// ends with an internal error and no verdict). `checked` tells whether the
// checker confirmed it.
bool settle_verdict_evidence(const run_settings_t& rs, bool unsafe, bool relaxed, bool& checked)
{
    checked = false;
    if (execution_state != exec_successful || (!rs.check && rs.witness_file.empty()))
        return true;
    const phase_clock_t evidence_start = phase_clock_now();
    mark_evidence_phase();
    set_first_interrupt_note(note_evidence);
    set_status_phase("finding evidence");
    const evidence_outcome_t evidence = find_evidence(rs, unsafe, relaxed);
    run_report.evidence = time_since(evidence_start);
    if (evidence.status == evidence_outcome_t::failed) {
        std::cerr << "internal error: " << evidence.message << "; no verdict is given" << std::endl;
        run_report.status = status_error;
        run_report.message = "internal error: " + evidence.message;
        run_report.exit_status = exit_internal_error;
        return false;
    }
    checked = rs.check && evidence.status == evidence_outcome_t::confirmed;
    return true;
}

// The peak virtual memory line. The memory monitor is configured off, so
// by default it reads 0; with --stats it gives the kernel's figure for this
// program (VmPeak).
void print_memory_line(bool stats)
{
    const std::uint64_t mb = stats ? proc_memory_kib(vm_peak) >> 10 : max_mem_used;
    std::cout << "max. virt. memory usage (mb): " << mb << std::endl;
}

// Prints the verdict, or ends without one, and returns the exit status.
int announce_verdict(bool unsafe, bool evidence_checked)
{
    int status = exit_safe;
    if (execution_state == exec_interrupted) {
        std::cerr << termination_line() << std::endl;
        status = exit_terminated;
    } else if (execution_state != exec_successful)
        status = exit_safe;
    else if (!unsafe)
        std::cout << "VERIFICATION SUCCESSFUL" << std::endl;
    else {
        std::cout << "VERIFICATION FAILED" << std::endl;
        status = exit_unsafe;
    }
    if (evidence_checked)
        std::cout << "evidence checked" << std::endl;
    statsout << "execution state: " << execution_state_name(execution_state) << std::endl;
    return status;
}

} // namespace

std::string time_diff_str(boost::posix_time::ptime later, boost::posix_time::ptime earlier)
{
    const float micros = static_cast<float>((later - earlier).total_microseconds());
    return boost::lexical_cast<std::string>(micros / 1000000.0f);
}

int run_engines(const run_settings_t& rs)
{
    const phase_clock_t search_start = phase_clock_now();
    mark_search_phase();
    installSignalHandler();
    prepare_interrupt_report(rs, run_report);
    evidence_handover.keep = rs.check || !rs.witness_file.empty();
    std::cout << "Problem to solve: Check specific target property" << std::endl;
    std::cout << "Running coverability engine..." << std::endl;
    status_line_t status_line(rs);

    const unsigned mem_monitor_ms = 0; // the monitor is configured off
    boost::thread mem_monitor = start_helper(mem_monitor_ms, [] { monitor_mem_usage(mem_monitor_ms); });
    const decision_t decision = decide(rs);
    const bool relaxed = decision.relaxed;
    stop_helper(mem_monitor);
    print_memory_line(rs.stats);
    run_report.searching = time_since(search_start);
    // A relaxation that won its race ran beside the forward search, instead
    // of the backward one.
    record_searches(run_report, decision.searched && runs_forward(rs.mode),
                    decision.searched && !relaxed && runs_backward(rs.mode));
    record_relaxation(run_report.relaxation);
    print_relax_statistics(statsout);
    reset_relaxation();

    // A forward search run alone that blocked a successor explored only part
    // of the state space: not covering the target proves nothing then.
    if (!relaxed && rs.mode == run_mode_t::forward && fw_safe && fw_state_blocked &&
        execution_state == exec_successful) {
        execution_state = exec_unknown;
        std::cerr << "forward search stopped before exploring every state (a successor was blocked); no verdict"
                  << std::endl;
    }

    const bool unsafe = !relaxed && !(bw_safe && fw_safe);
    bool evidence_checked = false;
    if (!settle_verdict_evidence(rs, unsafe, relaxed, evidence_checked))
        return exit_internal_error;
    record_outcome(run_report, unsafe);
    if (relaxed && execution_state == exec_successful)
        run_report.decided_by = "relaxation";
    status_line.stop();
    return announce_verdict(unsafe, evidence_checked);
}

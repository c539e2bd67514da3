/*
 * Decides whether the target of the global `net` is coverable, prints the verdict and returns the
 * process status. `run_engines` tries the linear relaxation first; unless that settles the
 * question, the mode string selects forward, backward, one after the other, or both as concurrent
 * threads. Engines report through globals (`fw_safe`, `bw_safe`, `execution_state`, `finish_time`,
 * the done flags), so these are reset between runs and read after the joins. `find_evidence` then
 * turns the states the engines left behind into hints for a separate search, whose failure
 * withholds the verdict.
 */
#include "kestrel/driver.h"

#include "core/complement.h"
#include "core/lowerset.h"
#include "core/types.h"
#include "kestrel/bw.h"
#include "kestrel/coordination.h"
#include "kestrel/counters.h"
#include "kestrel/fw.h"
#include "kestrel/limits.h"
#include "kestrel/net.h"
#include "kestrel/progress.h"
#include "kestrel/relax_use.h"
#include "kestrel/verdict_evidence.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/lexical_cast.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/thread.hpp>
#include <exception>
#include <iostream>
#include <new>

namespace {

typedef unordered_priority_set<OState const*>::order_t fw_order_t;
typedef unordered_priority_set<BState const*>::order_t bw_order_t;

boost::posix_time::ptime local_now() { return boost::posix_time::microsec_clock::local_time(); }

// The time an engine run took: up to `finish_time` when an engine stamped it,
// otherwise up to now (both engines ended at the same moment, or a lone
// forward search that blocked a successor never stamps it).
std::string elapsed_since(boost::posix_time::ptime start)
{
    // Callers reset `finish_time` to a default `ptime`, which is not_a_date_time, before starting
    // an engine; otherwise the backward half of mode FB could be timed against the forward half's
    // stamp.
    const boost::posix_time::ptime end = finish_time.is_not_a_date_time() ? local_now() : finish_time;
    return time_diff_str(end, start);
}

// An engine body for a thread: an exception it raises is kept for the driver
// to rethrow after the join, and the other engine is told to stop by the
// done flag it tests. Running out of memory where the engine itself cannot
// catch it (while it sets up) ends the run as MEMOUT like anywhere else.
struct engine_task_t {
    // Written by the engine's thread and read after its join, so it needs no lock.
    std::exception_ptr error;

    // Nothing may leave `body` uncaught: an exception escaping a thread function terminates the
    // process. `std::bad_alloc` has to be caught ahead of the catch-all, or running out of memory
    // would be rethrown as an ordinary error.
    template <class F> void run(F body, std::atomic<bool>& done_flag, const char* memout_message)
    {
        try {
            body();
        } catch (const std::bad_alloc&) {
            std::cerr << fatal(memout_message) << std::endl;
            execution_state = exec_memout;
            lift_mem_limit();
            // Set last: the flag is atomic, so an engine that sees it raised also sees
            // `execution_state` as MEMOUT.
            done_flag = true;
        } catch (...) {
            error = std::current_exception();
            done_flag = true;
        }
    }
};

// An orchestration note, written under the output lock so that it never
// lands inside a line that an engine is printing.
void note(const char* text)
{
    const boost::lock_guard<boost::mutex> lock(shared_cout_mutex);
    dout << text << std::endl;
}

// The evidence for the verdict, found after the engines have ended. The time
// and memory limits still hold: running into either ends the run without a
// verdict, as it would have during the engines.
evidence_outcome_t find_evidence(const run_settings_t& rs, bool unsafe, bool relaxed)
{
    evidence_settings_t es;
    es.input_file = rs.problem.input_file;
    es.problem.target.shared = net.target->shared;
    es.problem.target.locals.assign(net.target->local.begin(), net.target->local.end());
    es.problem.i_shared = rs.problem.i_shared;
    es.problem.i_local = rs.problem.i_local;
    es.problem.single = rs.problem.i_single;
    es.witness_file = rs.witness_file;
    es.check = rs.check;
    try {
        const boost::posix_time::ptime start = local_now();
        evidence_hints_t hints;
        hints.unsafe = unsafe;
        hints.relaxation = relaxed;
        // The two verdicts need different hints. An unsafe one passes the forward path, with the
        // `accel_from` links that tell which loops may repeat; if the path is empty, the guided
        // search is skipped. A safe one passes the reached states and the backward minimal states,
        // either of which may be empty.
        if (unsafe)
            for (const fw_trace_state_t& x : fw_target_path)
                hints.forward_path.push_back({x.shared, x.bounded, x.unbounded, x.accel_from});
        else {
            // -1 stands for "no acceleration ancestor"; the closure check on reached states does
            // not use the link.
            for (const fw_trace_state_t& x : fw_reached_states)
                hints.forward_reached.push_back({x.shared, x.bounded, x.unbounded, -1});
            for (const bw_state_copy_t& x : bw_final_states)
                hints.backward_states.push_back({x.shared, x.locals});
        }
        // The hints hold their own copies by now, so the originals are dropped before a search
        // that runs under the same memory limit.
        fw_reached_states.clear();
        bw_final_states.clear();
        // The callback is polled between slices of work, so a change of `execution_state` stops
        // the search after a bounded number of expansions, not at once.
        const evidence_outcome_t outcome =
            settle_evidence(es, hints, [] { return execution_state != exec_successful; });
        // An unusable hint is a warning, not an error: the search drops it and goes on without it,
        // so these flags can accompany a confirmed outcome.
        if (outcome.path_unusable)
            std::cerr << warning("no run follows the forward search's path to the target") << std::endl;
        if (outcome.reached_unusable)
            std::cerr << warning("the forward search's reached states are not closed under successors") << std::endl;
        if (outcome.backward_unusable)
            std::cerr << warning("the backward search's minimal states lead to an initial state") << std::endl;
        if (outcome.status == evidence_outcome_t::cut_short)
            std::cerr << "the search for evidence was stopped; no verdict" << std::endl;
        if (outcome.status == evidence_outcome_t::confirmed)
            statsout << "evidence: " << (unsafe ? "a run of " : "a certificate of ") << outcome.size
                     << (unsafe ? " steps" : relaxed ? " stages" : " states") << ", found by the " << outcome.found_by << " in "
                     << time_diff_str(local_now(), start) << " s" << std::endl;
        return outcome;
    } catch (const std::bad_alloc&) {
        // The hints are already destroyed here by stack unwinding. Setting `execution_state` is
        // what makes `run_engines` withhold the verdict, as it does not test for `cut_short`.
        std::cerr << fatal("the search for evidence reached the memory limit") << std::endl;
        execution_state = exec_memout;
        lift_mem_limit();
        evidence_outcome_t out;
        out.status = evidence_outcome_t::cut_short;
        return out;
    }
}

} // namespace

// Seconds as text, e.g. 2500000 microseconds give "2.5". A float has 24 significant bits, so
// beyond about 16.8 s (2^24 microseconds) single microseconds are rounded away.
std::string time_diff_str(boost::posix_time::ptime later, boost::posix_time::ptime earlier)
{
    const float micros = static_cast<float>((later - earlier).total_microseconds());
    return boost::lexical_cast<std::string>(micros / 1000000.0f);
}

// Returns 10 when the target is coverable, 99 when the evidence search fails, and 0 both for a
// safe target and for a run without a verdict; the printed text tells those two apart. Exceptions
// from engine threads are rethrown to the caller.
int run_engines(const run_settings_t& rs)
{
    installSignalHandler();
    // Must precede the engines, which collect their states while running. Without a check or a
    // witness file nothing would read them.
    fw_keep_reached = bw_keep_store = rs.check || !rs.witness_file.empty();
    net.settle_kept();
    std::cout << "Problem to solve: Check specific target property" << std::endl;
    std::cout << "Running coverability engine..." << std::endl;

    // A target the linear relaxation rules out is decided before the engines.
    const bool relaxed = relax_mode != relax_off && relaxation_rules_out_target(net);
    if (relaxed)
        statsout << "decided by: linear relaxation (" << relaxation_decided_by() << ")" << std::endl;

    boost::thread mem_monitor(monitor_mem_usage, 0u);
    complement_vec C(rs.k, static_cast<unsigned>(BState::S), static_cast<unsigned>(BState::L));
    lowerset_vec store(rs.k, static_cast<unsigned>(BState::S));
    const auto fw_order = static_cast<fw_order_t>(rs.fw_order);
    const auto bw_order = static_cast<bw_order_t>(rs.bw_order);
    // FB sets both flags, so the backward run follows the forward one whatever that found. FC sets
    // neither and takes the concurrent branch, like C.
    const bool forward_in_main = !relaxed && (rs.mode == "F" || rs.mode == "FB");
    const bool backward_in_main = !relaxed && (rs.mode == "B" || rs.mode == "FB");

    if (forward_in_main) {
        store.project_and_insert(net.init, shared_cmb_deque, false, -1);
        finish_time = boost::posix_time::ptime();
        const boost::posix_time::ptime start = local_now();
        boost::thread progress(print_bw_stats, rs.progress_ms, std::string("stdout"));
        do_fw_bfs(&net, rs.acc_bound, &store, &shared_cmb_deque, false, fw_order);
        // Left raised, this flag would tell the backward search of mode FB that a forward search
        // has finished, and it would stop early.
        shared_fw_done = false;
        std::cout << "total time (fw): " << elapsed_since(start) << std::endl;
        // An interrupt takes effect at the thread's next interruption point, such as a sleep, so
        // the join may wait briefly.
        progress.interrupt();
        progress.join();
    }
    if (backward_in_main) {
        finish_time = boost::posix_time::ptime();
        const boost::posix_time::ptime start = local_now();
        boost::thread progress(print_bw_stats, rs.progress_ms, std::string("stdout"));
        Pre2(&net, rs.k, bw_order, &C, rs.trace, false);
        shared_bw_done = false;
        std::cout << "total time (bw): " << elapsed_since(start) << std::endl;
        progress.interrupt();
        progress.join();
    }
    if (!relaxed && (rs.mode == "C" || rs.mode == "FC")) {
        reset_coordination();
        store.clear();
        // Has to follow `store.clear()`, which would otherwise discard the initial state's
        // projections.
        store.project_and_insert(net.init, shared_cmb_deque, false, -1);
        C.clear();
        finish_time = boost::posix_time::ptime();
        const boost::posix_time::ptime start = local_now();
        // Declared ahead of the threads, whose lambdas hold references to them, and alive until
        // both joins are done.
        engine_task_t fw_task, bw_task;
        boost::thread fw_thread([&] {
            fw_task.run([&] { do_fw_bfs(&net, rs.acc_bound, &store, &shared_cmb_deque, true, fw_order); },
                        shared_fw_done, "forward exploration reached the memory limit");
        });
        boost::thread bw_thread([&] {
            bw_task.run([&] { Pre2(&net, rs.k, bw_order, &C, rs.trace, false); }, shared_bw_done,
                        "backward exploration reached the memory limit");
        });
        boost::thread progress(print_bw_stats, rs.progress_ms, std::string("stdout"));
        note("waiting for fw...");
        fw_thread.join();
        note("fw joined");
        note("waiting for bw...");
        bw_thread.join();
        note("bw joined");
        progress.interrupt();
        progress.join();
        // Rethrown after both joins because the engine threads refer to locals of this function.
        // If both engines failed, the forward error wins.
        if (fw_task.error)
            std::rethrow_exception(fw_task.error);
        if (bw_task.error)
            std::rethrow_exception(bw_task.error);
        std::cout << "total time (conc): " << elapsed_since(start) << std::endl;
    }

    // Joined before `max_mem_used` is read, so the printed peak is final; it leaves out the
    // evidence search, which starts later.
    mem_monitor.interrupt();
    mem_monitor.join();
    std::cout << "max. virt. memory usage (mb): " << max_mem_used << std::endl;
    print_relax_statistics(statsout);
    reset_relaxation();

    // A forward search run alone that blocked a successor explored only part
    // of the state space: not covering the target proves nothing then.
    if (!relaxed && rs.mode == "F" && fw_safe && fw_state_blocked && execution_state == exec_successful) {
        // This also skips the evidence search and the verdict below. A blocked search that did
        // cover the target keeps its result, since `fw_safe` is then false.
        execution_state = exec_unknown;
        std::cerr << "forward search stopped before exploring every state (a successor was blocked); no verdict"
                  << std::endl;
    }

    // One engine showing the target coverable is enough. After a relaxation verdict no engine has
    // run, so their flags are not consulted.
    const bool unsafe = !relaxed && !(bw_safe && fw_safe);
    bool evidence_checked = false;
    if (execution_state == exec_successful && (rs.check || !rs.witness_file.empty())) {
        const evidence_outcome_t evidence = find_evidence(rs, unsafe, relaxed);
        if (evidence.status == evidence_outcome_t::failed) {
            std::cerr << "internal error: " << evidence.message << "; no verdict is given" << std::endl;
            return 99;
        }
        // Writing a witness file without `rs.check` does not count as checked.
        evidence_checked = rs.check && evidence.status == evidence_outcome_t::confirmed;
    }

    int status = 0;
    // Tested again because the evidence search may have changed it, for instance to MEMOUT.
    if (execution_state != exec_successful)
        status = 0;
    else if (!unsafe)
        std::cout << "VERIFICATION SUCCESSFUL" << std::endl;
    else {
        std::cout << "VERIFICATION FAILED" << std::endl;
        status = 10;
    }
    if (evidence_checked)
        std::cout << "evidence checked" << std::endl;
    statsout << "execution state: " << execution_state_name(execution_state) << std::endl;
    return status;
}

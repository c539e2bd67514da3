// Differential test of the backward search with the forward search's
// hand-over against the independent coverability checker: the projections
// of reachable states arrive before the search starts or after its first
// iterations (through the lockstep, this test's thread in the forward
// search's place). Every pruning they cause is justified, so every run must
// give the checker's verdict, with the consistency checker on.
#include "backward_oracle_cases.h"
#include "core/lowerset.h"
#include "run/counters.h"
#include "run/lockstep.h"
#include "sweep_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace bw_oracle;

// States reachable from the initial states with up to `threads` threads
// (exactly one when single), never more than `cap` threads, at most `limit`
// of them: what a forward search would have reached.
std::vector<oracle::State> reachable(const oracle::Case& c, unsigned threads, unsigned cap, std::size_t limit)
{
    std::vector<oracle::State> seen;
    for (unsigned n = c.single ? 1 : 0; n <= (c.single ? 1 : threads); ++n) {
        std::vector<oracle::State> todo{oracle::initial_state(c.system, c.i_shared, c.i_local, n)};
        while (!todo.empty() && seen.size() < limit) {
            const oracle::State s = todo.back();
            todo.pop_back();
            if (std::find(seen.begin(), seen.end(), s) != seen.end())
                continue;
            seen.push_back(s);
            for (const auto& t : c.system.transitions)
                if (const auto next = oracle::step(s, t); next && oracle::total_threads(*next) <= cap)
                    todo.push_back(*next);
        }
    }
    return seen;
}

// The projections of the given reachable states as the forward search
// would hand them over, without the target's own multiset: a forward search
// that reaches it reports the verdict itself and the backward search then
// only drops the target's tree.
std::unique_ptr<mu_list::list_t> handover_batch(const oracle::Case& c, const std::vector<oracle::State>& states,
                                                lowerset_vec& forward_store)
{
    for (const oracle::State& s : states) {
        OState o(s.shared);
        for (unsigned l = 0; l < s.counts.size(); ++l)
            o.bounded.add(l, s.counts[l]);
        if (bw_test::has_spawns(c.system))
            o.unbounded.insert(c.system.L);
        forward_store.project_and_insert(o, shared_cmb_deque, true, -1);
    }
    std::unique_ptr<mu_list::list_t> batch = shared_cmb_deque.take_all();
    const BState& t = *net.target;
    batch->remove_if([&t](const mu_list::entry_t& e) {
        return e.first == t.shared && local_counts(e.second->locals.begin(), e.second->locals.end()) == t.local;
    });
    return batch;
}

// The projections of reachable states are handed over before the search
// starts, as a concurrent forward search would; every pruning they cause is
// justified, so the verdict must not change.
TEST(BackwardOracle, HandedOverProjectionsOfReachableStatesKeepTheVerdict)
{
    const session_t session;

    const sweep::scale_t scale = sweep::scale();
    const std::uint32_t systems = 2000;
    unsigned runs = 0, agreements = 0;
    unsigned long handed_over = 0, pruned = 0;
    bw_test::disagreements_t disagreements;
    for (std::uint32_t seed = 0; seed < systems; ++seed) {
        if (!scale.takes(seed))
            continue;
        const oracle::Case c = draw_case(seed);
        const bool coverable = checker_coverable(c);
        const std::vector<oracle::State> states = reachable(c, 3, 5, 200);
        for (unsigned k : {1u, 2u}) {
            const config_t cfg{k, static_cast<pset_t::order_t>(seed % 3), static_cast<int>(seed % 2), seed % 4 == 1};
            const std::string what = describe(c, cfg) + " with hand-over";
            session.abort_names_run.naming(what);
            load(c, cfg, seed);
            lowerset_vec forward_store(k, static_cast<unsigned>(BState::S));
            const std::unique_ptr<mu_list::list_t> batch = handover_batch(c, states, forward_store);
            handed_over += batch->size();
            shared_cmb_deque.append(*batch);
            const bw_test::bw_result_t r = bw_test::run_backward(cfg.k, cfg.order);
            ++runs;
            pruned += ctr_prune_dequeues;
            agreements += disagreements.check(what, coverable, r);
        }
    }

    std::cout << "[ oracle ] " << scale.share(systems) << " of " << systems << " systems (scale " << scale.text()
              << "), " << runs << " runs with " << handed_over
              << " projections handed over (" << pruned << " pruned a stored state), " << agreements << " agreements, "
              << disagreements.size() << " disagreements" << std::endl;
    EXPECT_GT(pruned, 0u) << "the hand-over never reached a stored state";
    disagreements.report();
}

// The same projections arrive late: after the backward search's first 1, 2
// or 5 iterations, when the trees they prune have grown and woken roots.
// The hand-over comes through the lockstep of the concurrent searches, with
// this test's thread in the forward search's place, so that it arrives at
// that very iteration. The verdict must not change, and the stores must
// stay consistent while the roots woken for pruned trees go back to sleep.
TEST(BackwardOracle, ProjectionsHandedOverLateKeepTheVerdict)
{
    const session_t session;

    const sweep::scale_t scale = sweep::scale();
    const std::uint32_t systems = 2000;
    unsigned runs = 0, agreements = 0;
    unsigned long pruned = 0, slept = 0;
    bw_test::disagreements_t disagreements;
    for (std::uint32_t seed = 0; seed < systems; ++seed) {
        if (!scale.takes(seed))
            continue;
        const oracle::Case c = draw_case(seed);
        const bool coverable = checker_coverable(c);
        const std::vector<oracle::State> states = reachable(c, 3, 5, 200);
        for (const std::uint64_t late : {1u, 2u, 5u}) {
            const config_t cfg{2, static_cast<pset_t::order_t>(seed % 3), static_cast<int>(seed % 2), seed % 4 == 1};
            const std::string what = describe(c, cfg) + " with hand-over after " + std::to_string(late);
            session.abort_names_run.naming(what);
            load(c, cfg, seed);
            lowerset_vec forward_store(cfg.k, static_cast<unsigned>(BState::S));
            const std::unique_ptr<mu_list::list_t> batch = handover_batch(c, states, forward_store);
            lockstep.start(true, 1, late, &shared_cmb_deque);
            std::thread forward([&batch] {
                lockstep.forward_out(&shared_cmb_deque)->append(*batch);
                lockstep.tick(lockstep_side_t::forward); // the first epoch's barrier
                lockstep.end(lockstep_side_t::forward, false);
            });
            const bw_test::bw_result_t r = bw_test::run_backward(cfg.k, cfg.order);
            forward.join();
            lockstep.stop();
            ++runs;
            pruned += ctr_prune_dequeues;
            slept += ctr_roots_slept;
            agreements += disagreements.check(what, coverable, r);
        }
    }

    std::cout << "[ oracle ] " << scale.share(systems) << " of " << systems << " systems (scale " << scale.text()
              << "), " << runs << " runs with late hand-overs (" << pruned << " pruned a stored state, " << slept
              << " roots put back to sleep), " << agreements << " agreements, " << disagreements.size()
              << " disagreements" << std::endl;
    EXPECT_GT(pruned, 0u) << "the hand-over never reached a stored state";
    EXPECT_GT(slept, 0u) << "no root was put back to sleep";
    disagreements.report();
}

} // namespace

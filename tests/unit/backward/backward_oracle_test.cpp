// Differential test of the backward search against the independent
// coverability checker: a few hundred generated systems with thread,
// broadcast and spawn transitions, parameterized and single initial states
// and targets of one to three threads, each run in several configurations
// (bounds 0 to 2, work-set orders S, L and R, widths and depths as weights,
// with and without deferral) with the consistency checker on. Every run must
// give the checker's verdict.
#include "backward_net.h"
#include "core/lowerset.h"
#include "generator.h"
#include "process_state_guard.h"
#include "run/counters.h"
#include "run/lockstep.h"
#include "run/settings.h"
#include "sweep_scale.h"
#include "verdict_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

typedef unordered_priority_set<BState const*> pset_t;

struct config_t {
    unsigned k;
    pset_t::order_t order;
    int weight;
    bool defer;
};

// Larger systems than the shared generator draws (up to 6 shared and 5
// local states, up to 16 transitions), where trees share states and roots
// block each other more often.
oracle::Case larger_case(std::uint32_t seed)
{
    std::mt19937 rng(seed);
    auto pick = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
    oracle::Case c;
    c.seed = seed;
    oracle::System& sys = c.system;
    sys.S = 2 + pick(5);
    sys.L = 2 + pick(4);
    const unsigned wanted = 4 + pick(13);
    for (unsigned attempt = 0; sys.transitions.size() < wanted && attempt < 200; ++attempt) {
        oracle::Transition t;
        const unsigned kind = pick(8);
        t.kind = kind < 5 ? oracle::Kind::Thread : kind < 7 ? oracle::Kind::Broadcast : oracle::Kind::Spawn;
        t.s1 = pick(sys.S);
        t.l1 = pick(sys.L);
        t.s2 = pick(3) == 0 ? t.s1 : pick(sys.S);
        t.l2 = pick(sys.L);
        if (std::find(sys.transitions.begin(), sys.transitions.end(), t) == sys.transitions.end())
            sys.transitions.push_back(t);
    }
    c.target.shared = pick(sys.S);
    c.target.counts.assign(sys.L, 0);
    const unsigned threads = 1 + pick(3);
    for (unsigned i = 0; i < threads; ++i)
        ++c.target.counts[pick(sys.L)];
    c.i_shared = pick(sys.S);
    c.i_local = pick(sys.L);
    c.single = pick(4) == 0;
    c.target_text = oracle::target_text(c.target);
    return c;
}

std::string describe(const oracle::Case& c, const config_t& cfg)
{
    return std::string(c.tts.empty() ? "larger " : "") + "seed " + std::to_string(c.seed) + " target " + c.target_text +
           " init " + std::to_string(c.i_shared) + "/" + std::to_string(c.i_local) + (c.single ? " single" : "") +
           " k=" + std::to_string(cfg.k) + " order=" + std::string(1, "SLR"[cfg.order]) +
           " weight=" + std::string(1, "WD"[cfg.weight]) + (cfg.defer ? " defer" : "");
}

// Every system runs with k = 2 in all orders, with and without deferral,
// under one weight; every second system also under the other weight, so
// that every order, weight and deferral meet; every third system also with
// k = 0 and k = 1.
std::vector<config_t> configs_for(std::uint32_t seed)
{
    std::vector<config_t> out;
    for (unsigned k : {2u, 1u, 0u}) {
        if (k != 2 && seed % 3 != 0)
            continue;
        for (auto order : {pset_t::small_first, pset_t::large_first, pset_t::random})
            for (bool d : {false, true}) {
                const int weight = static_cast<int>((seed + order) % 2);
                out.push_back({k, order, weight, d});
                if (k == 2 && seed % 2 == 0)
                    out.push_back({k, order, 1 - weight, d});
            }
    }
    return out;
}

TEST(BackwardOracle, AgreesWithTheIndependentCheckerOnGeneratedSystems)
{
    const process_state_guard guard;
    const bw_test::abort_names_run_t abort_names_run;
    bw_test::silence_all();
    run_consistency_checks = true;

    const sweep::scale_t scale = sweep::scale();
    const std::uint32_t systems = 4000;
    unsigned runs = 0, agreements = 0, coverable_systems = 0;
    bw_test::disagreements_t disagreements;
    struct {
        unsigned long prunes = 0, local_prunes = 0, non_minimal = 0, evictions = 0, shared_states = 0, slept = 0;
        unsigned max_work = 0;
    } exercised;
    for (std::uint32_t seed = 0; seed < systems; ++seed) {
        if (!scale.takes(seed))
            continue;
        const oracle::Case c = seed % 2 ? oracle::generate_case(seed / 2) : larger_case(seed / 2);
        const bool coverable =
            oracle::backward_coverable(c.system, c.target, c.i_shared, c.i_local, c.single).coverable;
        coverable_systems += coverable;
        for (const config_t& cfg : configs_for(seed)) {
            const std::string what = describe(c, cfg);
            abort_names_run.naming(what);
            bw_test::load_net(c.system, c.target_text, c.i_shared, c.i_local, c.single);
            bw_weight = cfg.weight;
            defer = cfg.defer;
            random_seed = seed;
            const bw_test::bw_result_t r = bw_test::run_backward(cfg.k, cfg.order);
            ++runs;
            exercised.prunes += piteration;
            exercised.local_prunes += ctr_locally_pruned;
            exercised.non_minimal += ctr_globally_non_minimal;
            exercised.evictions += ctr_globally_minimal__neq_le;
            exercised.shared_states += ctr_state_not_new;
            exercised.slept += ctr_roots_slept;
            exercised.max_work = std::max<unsigned>(exercised.max_work, witeration);
            const bool message = r.err.find("is coverable") != std::string::npos;
            agreements += disagreements.check(what, coverable, r, message == coverable);
        }
    }

    std::cout << "[ oracle ] " << scale.share(systems) << " of " << systems << " systems (scale " << scale.text()
              << ", " << coverable_systems << " coverable), " << runs << " runs, " << agreements << " agreements, "
              << disagreements.size() << " disagreements" << std::endl;
    std::cout << "[ oracle ] prunes " << exercised.prunes << ", local prunes " << exercised.local_prunes
              << ", non-minimal " << exercised.non_minimal << ", evictions " << exercised.evictions << ", shared "
              << exercised.shared_states << ", roots put back to sleep " << exercised.slept << ", max work iterations "
              << exercised.max_work << std::endl;
    // The systems must reach the delicate paths, or agreeing proves little.
    EXPECT_GT(exercised.prunes, 0u);
    EXPECT_GT(exercised.local_prunes, 0u);
    EXPECT_GT(exercised.evictions, 0u);
    EXPECT_GT(exercised.shared_states, 0u);
    EXPECT_GT(exercised.slept, 0u);
    disagreements.report();
}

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
    const process_state_guard guard;
    const bw_test::abort_names_run_t abort_names_run;
    bw_test::silence_all();
    run_consistency_checks = true;

    const sweep::scale_t scale = sweep::scale();
    const std::uint32_t systems = 2000;
    unsigned runs = 0, agreements = 0;
    unsigned long handed_over = 0, pruned = 0;
    bw_test::disagreements_t disagreements;
    for (std::uint32_t seed = 0; seed < systems; ++seed) {
        if (!scale.takes(seed))
            continue;
        const oracle::Case c = seed % 2 ? oracle::generate_case(seed / 2) : larger_case(seed / 2);
        const bool coverable =
            oracle::backward_coverable(c.system, c.target, c.i_shared, c.i_local, c.single).coverable;
        const std::vector<oracle::State> states = reachable(c, 3, 5, 200);
        for (unsigned k : {1u, 2u}) {
            const config_t cfg{k, static_cast<pset_t::order_t>(seed % 3), static_cast<int>(seed % 2), seed % 4 == 1};
            const std::string what = describe(c, cfg) + " with hand-over";
            abort_names_run.naming(what);
            bw_test::load_net(c.system, c.target_text, c.i_shared, c.i_local, c.single);
            lowerset_vec forward_store(k, static_cast<unsigned>(BState::S));
            const std::unique_ptr<mu_list::list_t> batch = handover_batch(c, states, forward_store);
            handed_over += batch->size();
            shared_cmb_deque.append(*batch);
            bw_weight = cfg.weight;
            defer = cfg.defer;
            random_seed = seed;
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
    const process_state_guard guard;
    const bw_test::abort_names_run_t abort_names_run;
    bw_test::silence_all();
    run_consistency_checks = true;

    const sweep::scale_t scale = sweep::scale();
    const std::uint32_t systems = 2000;
    unsigned runs = 0, agreements = 0;
    unsigned long pruned = 0, slept = 0;
    bw_test::disagreements_t disagreements;
    for (std::uint32_t seed = 0; seed < systems; ++seed) {
        if (!scale.takes(seed))
            continue;
        const oracle::Case c = seed % 2 ? oracle::generate_case(seed / 2) : larger_case(seed / 2);
        const bool coverable =
            oracle::backward_coverable(c.system, c.target, c.i_shared, c.i_local, c.single).coverable;
        const std::vector<oracle::State> states = reachable(c, 3, 5, 200);
        for (const std::uint64_t late : {1u, 2u, 5u}) {
            const config_t cfg{2, static_cast<pset_t::order_t>(seed % 3), static_cast<int>(seed % 2), seed % 4 == 1};
            const std::string what = describe(c, cfg) + " with hand-over after " + std::to_string(late);
            abort_names_run.naming(what);
            bw_test::load_net(c.system, c.target_text, c.i_shared, c.i_local, c.single);
            lowerset_vec forward_store(cfg.k, static_cast<unsigned>(BState::S));
            const std::unique_ptr<mu_list::list_t> batch = handover_batch(c, states, forward_store);
            bw_weight = cfg.weight;
            defer = cfg.defer;
            random_seed = seed;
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

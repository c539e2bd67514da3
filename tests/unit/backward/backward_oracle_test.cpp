// Differential test of the backward search against the independent
// coverability checker: a few hundred generated systems with thread,
// broadcast and spawn transitions, parameterized and single initial states
// and targets of one to three threads, each run in several configurations
// (bounds 0 to 2, work-set orders S, L and R, widths and depths as weights,
// with and without deferral) with the consistency checker on. Every run must
// give the checker's verdict.
#include "backward_oracle_cases.h"
#include "run/counters.h"
#include "sweep_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace bw_oracle;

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
    const session_t session;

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
        const oracle::Case c = draw_case(seed);
        const bool coverable = checker_coverable(c);
        coverable_systems += coverable;
        for (const config_t& cfg : configs_for(seed)) {
            const std::string what = describe(c, cfg);
            session.abort_names_run.naming(what);
            load(c, cfg, seed);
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

} // namespace

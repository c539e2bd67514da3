// Differential tests of the linear relaxation against the independent
// coverability checker on generated systems (thread, broadcast and spawn
// transitions, both kinds of initial state):
//  - a target the relaxation rules out is never coverable, and its
//    certificate passes the evidence checker, which shares no code with it;
//    tampered certificates get the same answer from the checker as from the
//    relaxation's own exact check;
//  - the backward search pruned by the relaxation gives the checker's
//    verdict in every configuration, with its consistency checker on.
#include "backward/relax_use.h"
#include "backward_net.h"
#include "check/witness_check.h"
#include "cli/relax_evidence.h"
#include "generator.h"
#include "process_state_guard.h"
#include "relax/relaxation.h"
#include "relax_witness.h"
#include "run/settings.h"
#include "sweep_scale.h"
#include "verdict_report.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

typedef unordered_priority_set<BState const*> pset_t;

// Larger systems than the shared generator draws, biased towards thread
// moves that pass a shared "lock" around, where counting arguments decide.
oracle::Case counting_case(std::uint32_t seed)
{
    std::mt19937 rng(seed);
    auto pick = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
    oracle::Case c;
    c.seed = seed;
    oracle::System& sys = c.system;
    sys.S = 2 + pick(4);
    sys.L = 2 + pick(4);
    const unsigned wanted = 3 + pick(10);
    for (unsigned attempt = 0; sys.transitions.size() < wanted && attempt < 200; ++attempt) {
        oracle::Transition t;
        const unsigned kind = pick(10);
        t.kind = kind < 7 ? oracle::Kind::Thread : kind < 9 ? oracle::Kind::Broadcast : oracle::Kind::Spawn;
        t.s1 = pick(sys.S);
        t.l1 = pick(sys.L);
        t.s2 = pick(sys.S);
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
    c.single = pick(3) == 0;
    c.target_text = oracle::target_text(c.target);
    c.tts = oracle::to_tts(sys);
    return c;
}

oracle::Case case_for(std::uint32_t seed)
{
    return seed % 2 ? oracle::generate_case(seed / 2) : counting_case(seed / 2);
}

relax_system_t relax_system_of(const oracle::Case& c)
{
    relax_system_t r;
    r.S = c.system.S;
    r.L = c.system.L;
    for (const oracle::Transition& t : c.system.transitions)
        r.moves.push_back({t.s1, t.l1, t.s2, t.l2,
                           t.kind == oracle::Kind::Broadcast ? relax_kind_t::broadcast
                           : t.kind == oracle::Kind::Spawn   ? relax_kind_t::spawn
                                                             : relax_kind_t::thread});
    r.i_shared = c.i_shared;
    r.i_local = c.i_local;
    r.single = c.single;
    return r;
}

relax_target_t relax_target_of(const oracle::State& s)
{
    relax_target_t t{s.shared, {}};
    for (unsigned l = 0; l < s.counts.size(); ++l)
        t.locals.insert(t.locals.end(), s.counts[l], l);
    return t;
}

witness_problem_t problem_of(const oracle::Case& c)
{
    witness_problem_t p;
    p.target = parse_state(c.target_text);
    p.i_shared = c.i_shared;
    p.i_local = c.i_local;
    p.single = c.single;
    return p;
}

std::string describe(const oracle::Case& c)
{
    return "seed " + std::to_string(c.seed) + " target " + c.target_text + " init " + std::to_string(c.i_shared) +
           "/" + std::to_string(c.i_local) + (c.single ? " single" : "") + "\n" + c.tts;
}

// One change to a certificate, drawn from `rng`: a weight up or down by
// one, a place left out of an unmarked stage, or a stage dropped.
relax_certificate_t tamper(relax_certificate_t cert, std::mt19937& rng)
{
    relax_stage_t& s = cert.stages[rng() % cert.stages.size()];
    const unsigned what = rng() % 3;
    if (what == 0 && !s.weights.empty()) {
        s.weights[rng() % s.weights.size()].second += rng() % 2 ? 1 : -1;
        std::erase_if(s.weights, [](const auto& w) { return w.second == 0; });
    } else if (what == 1 && !s.places.empty())
        s.places.erase(s.places.begin() + rng() % s.places.size());
    else // `s` may be the stage dropped: not used after this
        cert.stages.erase(cert.stages.begin() + rng() % cert.stages.size());
    return cert;
}

witness_t as_witness(const oracle::Case& c, const relax_net_t& relax_net, const relax_certificate_t& cert)
{
    return relax_certificate_witness(problem_of(c), relax_net, cert);
}

TEST(RelaxationOracle, RulesOutOnlyUncoverableTargetsWithCheckedCertificates)
{
    const sweep::scale_t scale = sweep::scale();
    const std::uint32_t systems = 6000;
    unsigned uncoverable = 0, by_equation = 0, by_refinement = 0, tampered = 0, tampered_accepted = 0;
    for (std::uint32_t seed = 0; seed < systems; ++seed) {
        if (!scale.takes(seed))
            continue;
        // Each system tampers with its own draws, so that a slice tampers
        // as the full sweep does.
        std::mt19937 rng(17 + seed);
        const oracle::Case c = case_for(seed);
        const bool coverable =
            oracle::backward_coverable(c.system, c.target, c.i_shared, c.i_local, c.single).coverable;
        uncoverable += !coverable;
        relaxation_t plain(relax_system_of(c)), refined(relax_system_of(c));
        const relax_answer_t a = plain.query(relax_target_of(c.target), false);
        const relax_answer_t b = refined.query(relax_target_of(c.target), true);
        by_equation += a.ruled_out;
        by_refinement += b.ruled_out && !a.ruled_out;
        ASSERT_FALSE(a.ruled_out && !b.ruled_out) << describe(c);
        if (!b.ruled_out)
            continue;
        ASSERT_FALSE(coverable) << "ruled out by the " << b.by << " but coverable: " << describe(c);
        const tts_system_t sys = parse_tts_text(c.tts);
        ASSERT_EQ(check_witness(sys, as_witness(c, refined.net(), b.certificate)), "") << describe(c);
        const std::optional<witness_t> w = relaxation_witness(sys, problem_of(c));
        ASSERT_TRUE(w.has_value()) << describe(c);
        ASSERT_EQ(check_witness(sys, *w), "") << describe(c);
        for (int i = 0; i < 4; ++i) {
            const relax_certificate_t t = tamper(b.certificate, rng);
            const bool relax_says = certificate_rules_out(refined.net(), relax_target_of(c.target), t);
            const bool checker_says = check_witness(sys, as_witness(c, refined.net(), t)).empty();
            ++tampered;
            tampered_accepted += checker_says;
            ASSERT_EQ(relax_says, checker_says) << "tampered certificate " << i << ": " << describe(c);
        }
    }
    std::cout << "[ relax ] " << scale.share(systems) << " of " << systems << " systems (scale " << scale.text()
              << "), " << uncoverable << " uncoverable; ruled out by the marking "
              << "equation " << by_equation << ", by the refinement only " << by_refinement << "; " << tampered
              << " tampered certificates, " << tampered_accepted << " still valid" << std::endl;
    EXPECT_GT(by_equation, 0u);
    EXPECT_GT(by_refinement, 0u);
    EXPECT_LT(tampered_accepted, tampered);
}

TEST(RelaxationOracle, PrunedBackwardSearchKeepsTheVerdict)
{
    const process_state_guard guard;
    const bw_test::abort_names_run_t abort_names_run;
    bw_test::silence_all();
    run_consistency_checks = true;
    relax_mode = relax_prune;
    const sweep::scale_t scale = sweep::scale();
    const std::uint32_t systems = 3000;
    unsigned runs = 0;
    std::uint64_t pruned = 0, pruned_in_coverable = 0, refined = 0;
    bw_test::disagreements_t disagreements;
    for (std::uint32_t seed = 0; seed < systems; ++seed) {
        if (!scale.takes(seed))
            continue;
        const oracle::Case c = case_for(seed);
        const bool coverable =
            oracle::backward_coverable(c.system, c.target, c.i_shared, c.i_local, c.single).coverable;
        for (auto order : {pset_t::small_first, pset_t::large_first, pset_t::random}) {
            for (unsigned k : {2u, 0u}) {
                const std::string what = describe(c) + " order " + std::to_string(order) + " k " + std::to_string(k);
                abort_names_run.naming(what);
                bw_test::load_net(c.system, c.target_text, c.i_shared, c.i_local, c.single);
                reset_relaxation();
                // Builds the relaxation; the search runs whatever it says
                // about the target, so that pruning is exercised on it.
                relaxation_rules_out_target(net);
                std::srand(seed);
                const bw_test::bw_result_t r = bw_test::run_backward(k, order);
                ++runs;
                pruned += relax_pruned_predecessors();
                refined += relax_refined_predecessors();
                if (coverable)
                    pruned_in_coverable += relax_pruned_predecessors();
                disagreements.check(what, coverable, r);
            }
        }
    }
    std::cout << "[ relax ] " << runs << " pruned backward runs on " << scale.share(systems) << " of " << systems
              << " systems (scale " << scale.text() << "), " << pruned << " predecessors pruned ("
              << pruned_in_coverable << " in systems whose target is coverable), " << refined
              << " of them by the refinement" << std::endl;
    EXPECT_GT(pruned, 0u);
    EXPECT_GT(refined, 0u);
    EXPECT_GT(pruned_in_coverable, 0u);
    disagreements.report(10);
}

// One pruned backward run of `c` under the prune budget in force: its
// verdict and the budget's figures.
struct budgeted_run_t {
    bw_test::bw_result_t result;
    relax_prune_work_t work;
    std::uint64_t budget = 0;
};

budgeted_run_t run_with_budget(const oracle::Case& c, const relax_prune_budget_t& budget)
{
    bw_test::load_net(c.system, c.target_text, c.i_shared, c.i_local, c.single);
    reset_relaxation();
    relax_prune_budget = budget;
    relaxation_rules_out_target(net);
    budgeted_run_t run;
    run.result = bw_test::run_backward(2, pset_t::small_first);
    run.work = relax_prune_work();
    run.budget = relax_prune_budget_now();
    return run;
}

// Budgets far below the default: none at all, an allowance alone (the
// first queries, then none), and a share of the candidates alone (queries
// as the search earns them). With each, the pruned search keeps the
// checker's verdict, the solver work of its prune queries stays within the
// budget, and the budget turns queries away; the last two still prune.
TEST(RelaxationOracle, TinyPruneBudgetsKeepTheVerdictAndBoundTheWork)
{
    const process_state_guard guard;
    const bw_test::abort_names_run_t abort_names_run;
    bw_test::silence_all();
    run_consistency_checks = true;
    relax_mode = relax_prune;
    struct budget_case_t {
        const char* name;
        relax_prune_budget_t budget;
        bool asks; // some prune query reaches the solver
    };
    const budget_case_t budgets[] = {
        {"none", {0, 0}, false},
        {"allowance", {0, 200000}, true},
        {"per_candidate", {512, 0}, true},
    };
    const sweep::scale_t scale = sweep::scale();
    const std::uint32_t systems = 1500;
    for (const budget_case_t& b : budgets) {
        std::uint64_t over = 0, solver_pruned = 0, solver_queries = 0;
        bw_test::disagreements_t disagreements;
        for (std::uint32_t seed = 0; seed < systems; ++seed) {
            if (!scale.takes(seed))
                continue;
            const oracle::Case c = case_for(seed);
            const bool coverable =
                oracle::backward_coverable(c.system, c.target, c.i_shared, c.i_local, c.single).coverable;
            const std::string what = describe(c) + " budget " + b.name;
            abort_names_run.naming(what);
            const budgeted_run_t run = run_with_budget(c, b.budget);
            disagreements.check(what, coverable, run.result);
            ASSERT_LE(run.work.ctr_prune_work, run.budget) << what;
            over += run.work.ctr_over_budget;
            solver_queries += run.work.ctr_solver_prune_queries;
            solver_pruned += run.work.ctr_solver_prune_queries > 0 ? run.work.ctr_predecessors_pruned : 0;
        }
        std::cout << "[ relax ] budget " << b.name << ": " << solver_queries << " solver prune queries, " << over
                  << " over budget, " << solver_pruned << " pruned in runs that asked the solver" << std::endl;
        EXPECT_GT(over, 0u) << b.name;
        EXPECT_EQ(solver_queries > 0, b.asks) << b.name;
        if (b.asks) {
            EXPECT_GT(solver_pruned, 0u) << b.name;
        }
        disagreements.report(10);
    }
}

// On a fixed system the budget's figures are the same run after run, the
// budget binds where the default one does not, and it bounds the work.
TEST(RelaxationOracle, PruneBudgetFiguresAreReproducible)
{
    const process_state_guard guard;
    const bw_test::abort_names_run_t abort_names_run;
    bw_test::silence_all();
    relax_mode = relax_prune;
    const relax_prune_budget_t tiny{0, 200000};
    // The first generated system whose search the tiny budget turns away
    // after the solver pruned: a fixed input, found the same way every time.
    for (std::uint32_t seed = 0; seed < 3000; ++seed) {
        const oracle::Case c = case_for(seed);
        abort_names_run.naming(describe(c));
        const budgeted_run_t first = run_with_budget(c, tiny);
        if (first.work.ctr_over_budget == 0 || first.work.ctr_solver_prune_queries == 0)
            continue;
        const budgeted_run_t again = run_with_budget(c, tiny);
        EXPECT_EQ(again.work.ctr_prune_work, first.work.ctr_prune_work);
        EXPECT_EQ(again.work.ctr_prune_iterations, first.work.ctr_prune_iterations);
        EXPECT_EQ(again.work.ctr_over_budget, first.work.ctr_over_budget);
        EXPECT_EQ(again.work.ctr_cut_by_budget, first.work.ctr_cut_by_budget);
        EXPECT_EQ(again.work.ctr_search_work, first.work.ctr_search_work);
        EXPECT_EQ(again.work.ctr_predecessors_pruned, first.work.ctr_predecessors_pruned);
        EXPECT_EQ(again.result.safe, first.result.safe);
        EXPECT_LE(first.work.ctr_prune_work, first.budget);
        const budgeted_run_t full = run_with_budget(c, relax_prune_budget_t());
        EXPECT_EQ(full.work.ctr_over_budget, 0u);
        EXPECT_GT(full.work.ctr_prune_work, first.work.ctr_prune_work);
        EXPECT_EQ(full.result.safe, first.result.safe);
        std::cout << "[ relax ] " << describe(c) << ": prune work " << first.work.ctr_prune_work << " of "
                  << first.budget << ", " << first.work.ctr_over_budget << " over budget; default budget: "
                  << full.work.ctr_prune_work << std::endl;
        return;
    }
    FAIL() << "no generated system where the tiny budget binds";
}

} // namespace

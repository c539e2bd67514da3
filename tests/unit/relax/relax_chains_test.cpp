// Chains of pass-through shared states contracted for the solver: what the
// contraction keeps, and, on the translations of generated nets (where
// every rule is a chain), that the contracted programs answer as the whole
// net's and that every certificate built from them passes the independent
// checker.
#include "check/witness_check.h"
#include "net_generator.h"
#include "relax/relax_chains.h"
#include "relax/relaxation.h"
#include "relax_witness.h"
#include "spec/spec_parser.h"
#include "spec/spec_translate.h"
#include "sweep_scale.h"

#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <sstream>

namespace {

relax_move_t thread(unsigned s1, unsigned l1, unsigned s2, unsigned l2)
{
    return {s1, l1, s2, l2, relax_kind_t::thread};
}

TEST(RelaxChains, ContractsEveryPassThroughStateAndKeepsTheRest)
{
    // 0 is initial; 0 -> 1 -> 2 -> 0 is a chain (1 and 2 pass through);
    // 3 has a horizontal move; 4 -> 5 -> 4 is a cycle the token never enters.
    relax_system_t sys;
    sys.S = 6;
    sys.L = 4;
    sys.moves = {thread(0, 0, 1, 1), thread(1, 1, 2, 2), thread(2, 0, 0, 3), thread(0, 0, 3, 0),
                 thread(3, 0, 3, 1), thread(3, 1, 0, 0), thread(4, 0, 5, 0), thread(5, 0, 4, 0)};
    const relax_net_t net = build_relax_net(sys);
    const relax_chains_t c = contract_chains(net);
    EXPECT_EQ(c.inner, 2u);
    EXPECT_EQ(c.reduced_place[1], -1);
    EXPECT_EQ(c.reduced_place[2], -1);
    EXPECT_EQ(c.reduced.places, net.places - 2);
    ASSERT_EQ(c.members.size(), net.columns.size() - 2);
    ASSERT_EQ(c.members[0], (std::vector<unsigned>{0, 1, 2}));
    // The chain's effect: local 0 twice out, locals 2 and 3 in, local 1 and
    // the shared token back where they were.
    const auto first = c.reduced.effect(0);
    std::vector<relax_entry_t> effect(first.begin(), first.end());
    std::sort(effect.begin(), effect.end(), [](const auto& a, const auto& b) { return a.place < b.place; });
    auto local = [&](unsigned l) { return static_cast<unsigned>(c.reduced_place[net.local_place(l)]); };
    ASSERT_EQ(effect.size(), 3u);
    EXPECT_EQ(effect[0].place, local(0));
    EXPECT_EQ(effect[0].coef, -2);
    EXPECT_EQ(effect[1].place, local(2));
    EXPECT_EQ(effect[1].coef, 1);
    EXPECT_EQ(effect[2].place, local(3));
    EXPECT_EQ(effect[2].coef, 1);
    // A target's shared state stays, and nothing is contracted on request.
    sys.target_shared = {2};
    EXPECT_EQ(contract_chains(build_relax_net(sys)).inner, 1u);
    EXPECT_EQ(contract_chains(net, false).inner, 0u);
    EXPECT_EQ(contract_chains(net, false).reduced.places, net.places);
}

// A chain whose inner states need weights below zero unless every shared
// state is raised: the extension raises them and the invariant holds.
TEST(RelaxChains, ExtensionRaisesSharedWeightsWhenAChainNeedsIt)
{
    // From 0, one chain takes two threads of local 1 and returns to 0; the
    // weights say local 1 weighs 5 and nothing else anything.
    relax_system_t sys;
    sys.S = 3;
    sys.L = 3;
    sys.moves = {thread(0, 1, 1, 2), thread(1, 1, 2, 2), thread(2, 0, 0, 0)};
    const relax_net_t net = build_relax_net(sys);
    const relax_chains_t c = contract_chains(net);
    ASSERT_EQ(c.inner, 2u);
    const unsigned l1 = static_cast<unsigned>(c.reduced_place[net.local_place(1)]);
    const std::vector<char> allowed(net.columns.size(), 1);
    for (bool first : {true, false}) {
        const auto w = extend_weights(c, net, {{l1, 5}}, allowed, first);
        ASSERT_TRUE(w.has_value());
        relax_stage_t stage{relax_stage_t::invariant, {}, *w};
        relax_replay_t r = start_replay(net);
        // Local 1 twice against none initially: the target is ruled out.
        ASSERT_TRUE(apply_stage(net, target_demand(net, {0, {1, 1}}), stage, r)) << first;
        EXPECT_TRUE(r.ruled_out);
        // With the decrease first, the state between the two takes would
        // weigh 5 less than the start: every shared state is raised by 5.
        std::int64_t home = 0;
        for (const auto& [p, y] : *w)
            home = p == net.shared_place(0) ? y : home;
        EXPECT_EQ(home, first ? 5 : 0);
        // The decreasing step is the first or the last of the chain.
        EXPECT_EQ(r.allowed[0] == 0, first);
        EXPECT_EQ(r.allowed[2] == 0, !first);
    }
}

TEST(RelaxChains, ContractedProgramsAnswerAsTheWholeNetOnTranslatedNets)
{
    const sweep::scale_t scale = sweep::scale();
    const std::uint32_t nets = 600;
    unsigned asked = 0, contracted = 0, by_equation = 0, by_refinement = 0;
    for (std::uint32_t seed = 0; seed < nets; ++seed) {
        if (!scale.takes(seed))
            continue;
        const std::string text = net_generator(seed).text();
        const petri_net_t net = parse_spec(text);
        const spec_tts_t tts = translate_spec(net);
        std::stringstream written;
        write_spec_tts(written, net, tts);
        const tts_system_t file = parse_tts_text(written.str());
        relax_system_t sys;
        sys.S = tts.S;
        sys.L = tts.L;
        for (const spec_transition_t& t : tts.transitions)
            sys.moves.push_back(
                {t.s1, t.l1, t.s2, t.l2, t.broadcast ? relax_kind_t::broadcast : relax_kind_t::thread});
        sys.target_shared = {tts.hit, tts.idle};
        // The net's target, and states at IDLE with one to three tokens.
        std::vector<relax_target_t> targets{{tts.hit, {tts.flag}}};
        std::mt19937 rng(seed);
        for (int i = 0; i < 4; ++i) {
            relax_target_t t{tts.idle, {}};
            for (unsigned k = 1 + rng() % 3; k > 0; --k)
                t.locals.push_back(1 + static_cast<unsigned>(rng() % net.places.size()));
            std::sort(t.locals.begin(), t.locals.end(),
                      [](const relax_threads_t& a, const relax_threads_t& b) { return a.local < b.local; });
            targets.push_back(t);
        }
        relaxation_t chains(sys), whole(sys, false);
        contracted += chains.solver_net().places < chains.net().places;
        for (const relax_target_t& t : targets) {
            ++asked;
            const std::string what = "seed " + std::to_string(seed) + " target at " + std::to_string(t.shared) +
                                     " with " + std::to_string(t.locals.size()) + " threads\n" + text;
            const relax_answer_t a = chains.query(t, false), b = whole.query(t, false);
            ASSERT_EQ(a.ruled_out, b.ruled_out) << what;
            by_equation += a.ruled_out;
            const relax_answer_t r = relaxation_t(sys).query(t, true);
            by_refinement += r.ruled_out && !a.ruled_out;
            for (const relax_answer_t* x : {&a, &r})
                if (x->ruled_out) {
                    witness_problem_t problem;
                    problem.target = {t.shared, {}};
                    for (const relax_threads_t& l : t.locals)
                        problem.target.locals.add(l.local, l.threads);
                    EXPECT_EQ(check_witness(file, relax_certificate_witness(problem, chains.net(), x->certificate)), "") << what;
                }
        }
    }
    std::cout << "[ chains ] " << scale.share(nets) << " of " << nets << " nets (scale " << scale.text() << "), "
              << contracted << " with chains; " << asked << " targets, ruled out by the marking equation "
              << by_equation << ", by the refinement only " << by_refinement << std::endl;
    EXPECT_GT(contracted, 0u);
    EXPECT_GT(by_equation, 0u);
    EXPECT_GT(by_refinement, 0u);
}

} // namespace

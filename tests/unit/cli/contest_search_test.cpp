// The contest's search stage against a plain breadth-first enumeration of
// the reachable markings (check/net_markings.h, independent of the engines)
// on generated small nets: every question the enumeration decides gets the
// same answer from the engines, and the evidence behind it holds (a run is
// replayed with the net's own firing rule; a certificate is checked by the
// net checker on the net rebuilt from the target).
#include "check/net_markings.h"
#include "cli/contest_search.h"
#include "mcc/mcc_enabling.h"
#include "mcc/mcc_net_examinations.h"
#include "mcc/mcc_search_net.h"
#include "netcert/net_certificate.h"
#include "netcert/net_certificate_check.h"
#include "sweep_scale.h"

#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <sstream>

namespace {

// A place/transition net of `places` places as the PNML reader builds one:
// guards p >= pre(p), constants post(p) - pre(p), every place initialised.
petri_net_t random_net(std::mt19937& rng, unsigned places, unsigned transitions)
{
    std::uniform_int_distribution<unsigned> weight(0, 2), tokens(0, 2), coin(0, 2);
    petri_net_t net;
    for (unsigned p = 0; p < places; ++p) {
        net.places.push_back("p" + std::to_string(p));
        net.init.push_back({0, p, p == 0 ? 1 + tokens(rng) % 2 : (coin(rng) == 0 ? tokens(rng) : 0u), false});
    }
    for (unsigned t = 0; t < transitions; ++t) {
        petri_transition_t x;
        x.id = "t" + std::to_string(t);
        for (unsigned p = 0; p < places; ++p) {
            const unsigned pre = coin(rng) == 0 ? weight(rng) : 0, post = coin(rng) == 0 ? weight(rng) : 0;
            if (pre > 0)
                x.guards.push_back({p, pre});
            if (post != pre)
                x.updates.push_back({0, p, {}, static_cast<std::int64_t>(post) - static_cast<std::int64_t>(pre)});
        }
        net.transitions.push_back(std::move(x));
    }
    return net;
}

mcc_cone_set_t random_cones(std::mt19937& rng, unsigned places)
{
    std::uniform_int_distribution<unsigned> place(0, places - 1), count(1, 3), n(1, 2);
    mcc_cone_set_t cones(n(rng));
    for (mcc_cone_t& cone : cones)
        for (unsigned a = n(rng); a > 0; --a)
            cone.atoms.push_back({{place(rng)}, count(rng)});
    return cones;
}

// What the enumeration knows of a predicate on markings: met, or not met
// in a complete enumeration; nothing when it saw too many markings.
std::optional<bool> enumerated(const petri_net_t& net, const std::function<bool(const counts_t&)>& holds)
{
    bool exact = false;
    bool met = false;
    const std::optional<std::uint64_t> n =
        visit_reachable(net, least_initial_marking(net, exact), 20000, [&](const counts_t& m) {
            met = holds(m);
            return !met;
        });
    if (met)
        return true;
    if (n)
        return false;
    return std::nullopt;
}

counts_t marking_of(const std::vector<std::uint64_t>& m) { return m; }

bool in_cones(const mcc_cone_set_t& cones, const counts_t& m) { return mcc_cones_contain(cones, marking_of(m)); }

// The evidence behind an answer holds: a run ends in `cones` (the cones it
// is about), a certificate holds on the net with those cones.
void expect_fact_holds(const petri_net_t& net, const contest_fact_t& f, const mcc_cone_set_t& cones)
{
    if (f.kind == contest_fact_t::run) {
        bool exact = false;
        counts_t m = least_initial_marking(net, exact);
        for (const unsigned t : f.transitions) {
            std::optional<counts_t> next = fire_transition(net.transitions[t], m);
            ASSERT_TRUE(next) << "the run fires a transition that is not enabled";
            m = std::move(*next);
        }
        EXPECT_TRUE(in_cones(cones, m)) << "the run ends outside the target";
        return;
    }
    ASSERT_EQ(f.kind, contest_fact_t::certificate);
    std::istringstream in(f.certificate_text);
    EXPECT_EQ(check_net_certificate(*mcc_search_net(net, cones), read_net_certificate(in)), "");
}

contest_run_t run_of(const petri_net_t& net, std::ostream& out)
{
    contest_run_t run;
    run.net = net;
    run.out = &out;
    run.stopped = [] { return false; };
    return run;
}

// Generous: the nets are tiny, and no answer depends on the time given.
contest_clock_t::time_point deadline() { return contest_clock_t::now() + std::chrono::seconds(600); }

TEST(ContestSearch, AgreesWithTheEnumerationOnGeneratedNets)
{
    const sweep::scale_t scale = sweep::scale();
    unsigned compared = 0;
    for (unsigned seed = 0; seed < 60; ++seed) {
        if (!scale.takes(seed))
            continue;
        std::mt19937 rng(seed);
        const petri_net_t net = random_net(rng, 3 + seed % 3, 2 + seed % 4);
        const mcc_cone_set_t cones = random_cones(rng, static_cast<unsigned>(net.places.size()));
        const std::optional<bool> reachable = enumerated(net, [&](const counts_t& m) { return in_cones(cones, m); });
        if (!reachable)
            continue;
        std::ostringstream lines;
        contest_run_t run = run_of(net, lines);
        contest_question_t q;
        q.id = "q";
        q.c.shape = mcc_shape_t::coverability;
        q.c.flipped = seed % 2 == 1; // AG: TRUE when the target is not reachable
        q.c.cones = cones;
        run.questions.push_back(q);
        answer_by_search(run, deadline(), 0);
        const contest_question_t& got = run.questions.front();
        ASSERT_TRUE(got.answer) << "seed " << seed << ": no answer";
        EXPECT_EQ(*got.answer, mcc_truth_answer(*reachable != q.c.flipped)) << "seed " << seed;
        ASSERT_EQ(got.evidence.facts.size(), 1u) << "seed " << seed;
        expect_fact_holds(net, got.evidence.facts.front(), cones);
        EXPECT_NE(lines.str().find("FORMULA q "), std::string::npos) << "seed " << seed << ": no answer line";
        ++compared;
    }
    std::cout << compared << " questions compared" << std::endl;
    if (scale.full()) {
        EXPECT_GE(compared, 30u); // the enumeration decides most of them
    }
}

// OneSafe (all places' cones at once) and QuasiLiveness (one transition at
// a time) on the same kind of nets.
TEST(ContestSearch, NetExaminationsAgreeWithTheEnumeration)
{
    const sweep::scale_t scale = sweep::scale();
    for (unsigned seed = 100; seed < 140; ++seed) {
        if (!scale.takes(seed))
            continue;
        std::mt19937 rng(seed);
        const petri_net_t net = random_net(rng, 3 + seed % 2, 2 + seed % 3);
        const bool one_safe = seed % 2 == 0;
        contest_question_t q;
        q.kind = one_safe ? contest_kind_t::one_safe : contest_kind_t::quasi_liveness;
        q.cones = one_safe ? mcc_one_safe_cones(net) : mcc_quasi_liveness_cones(net);
        q.cone_shown.resize(q.cones.size());
        q.cone_ruled_out.resize(q.cones.size());
        std::vector<std::optional<bool>> coverable;
        for (const mcc_cone_t& cone : q.cones)
            coverable.push_back(enumerated(net, [&](const counts_t& m) { return in_cones({cone}, m); }));
        bool decided = true;
        for (const std::optional<bool>& c : coverable)
            decided = decided && c.has_value();
        if (!decided || q.cones.empty())
            continue;
        std::vector<bool> plain;
        for (const std::optional<bool>& c : coverable)
            plain.push_back(*c);
        std::ostringstream lines;
        contest_run_t run = run_of(net, lines);
        run.examination = one_safe ? mcc_examination_t::one_safe : mcc_examination_t::quasi_liveness;
        run.questions.push_back(q);
        answer_by_search(run, deadline(), 0);
        const contest_question_t& got = run.questions.front();
        ASSERT_TRUE(got.answer) << "seed " << seed << ": no answer";
        const bool want = one_safe ? mcc_one_safe_answer(plain) : mcc_quasi_liveness_answer(plain);
        EXPECT_EQ(*got.answer, mcc_truth_answer(want)) << "seed " << seed;
        for (const contest_fact_t& f : got.evidence.facts)
            expect_fact_holds(net, f, f.about < 0 ? q.cones : mcc_cone_set_t{q.cones[static_cast<std::size_t>(f.about)]});
    }
}

} // namespace

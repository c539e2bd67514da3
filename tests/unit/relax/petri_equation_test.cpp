// The state equation of place/transition nets: what it refutes and bounds
// on hand-made nets, and, on many random nets, that nothing it proves is
// contradicted by the markings a plain breadth-first search reaches.
#include "relax/petri_equation.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <random>
#include <set>

namespace {

// A net from pre/post weight lists: {place, weight} pairs per transition.
struct small_net_t {
    // m0 needs one entry per place, and pre and post must be equally long, because net_of and
    // reachable index them with the same place and transition numbers.
    unsigned places = 0;
    std::vector<std::uint32_t> m0;
    std::vector<std::vector<std::pair<unsigned, std::uint32_t>>> pre, post;
};

// Splits each transition into what it needs, the guards, and its net effect, the updates. A
// transition taking 2 from a place and putting 1 back gets a guard of 2 and an update of -1.
petri_net_t net_of(const small_net_t& s)
{
    petri_net_t net;
    for (unsigned p = 0; p < s.places; ++p) {
        net.places.push_back("p" + std::to_string(p));
        // Places with no tokens get an entry too, so the entry of place p is init[p]; a later test
        // relies on that.
        net.init.push_back({0, p, s.m0[p], false});
    }
    for (std::size_t t = 0; t < s.pre.size(); ++t) {
        petri_transition_t tr;
        tr.id = "t" + std::to_string(t);
        // Sums post minus pre per place, so that a place on both sides gets one update and not
        // two.
        std::map<unsigned, std::int64_t> delta;
        for (const auto& [p, w] : s.pre[t]) {
            tr.guards.push_back({p, w});
            delta[p] -= w;
        }
        for (const auto& [p, w] : s.post[t])
            delta[p] += w;
        // A self-loop of equal weights changes nothing and gets no update, but its guard stays.
        for (const auto& [p, d] : delta)
            if (d != 0)
                tr.updates.push_back({0, p, {}, d});
        net.transitions.push_back(tr);
    }
    return net;
}

// The atom "the tokens on these places sum to at least k", each place weighing 1.
linear_atom_t at_least(std::vector<unsigned> places, std::int64_t k)
{
    linear_atom_t a;
    for (unsigned p : places)
        a.terms.emplace_back(p, 1);
    a.bound = k;
    return a;
}

// Taken anew before each call of refute or bound, so that no query depends on what an earlier one
// used up.
lp_work_t work() { return lp_work_t{100000, 0}; }

// p0 -> p1 -> p0 with one token, and a transition that fills p2 from nothing.
small_net_t cycle_and_source()
{
    small_net_t s;
    s.places = 3;
    s.m0 = {1, 0, 0};
    // t2 needs nothing and can fire forever, so p2 has no bound, while no transition changes p0 +
    // p1.
    s.pre = {{{0, 1}}, {{1, 1}}, {}};
    s.post = {{{1, 1}}, {{0, 1}}, {{2, 1}}};
    return s;
}

} // namespace

TEST(PetriEquation, RefutesWhatTheInvariantForbidsAndNothingElse)
{
    const petri_net_t net = net_of(cycle_and_source());
    ASSERT_TRUE(linear_net(net));
    petri_equation_t eq(incidence_of(net));
    // The atoms of a row must hold together. Here p0 + p1 is always 1, so p0 >= 1 and p1 >= 1 are
    // each possible but not both. An upper limit is written with negative weights: p0 + p1 at most
    // 0 is -p0 - p1 >= 0. The row with p1 minus p0 is met by the marking where the token sits on
    // p1.
    struct row_t {
        const char* name;
        std::vector<linear_atom_t> atoms;
        bool refuted;
    } rows[] = {
        {"two tokens in the cycle", {at_least({0, 1}, 2)}, true},
        {"both places of the cycle", {at_least({0}, 1), at_least({1}, 1)}, true},
        {"one place of the cycle", {at_least({1}, 1)}, false},
        {"the unbounded place", {at_least({2}, 1000)}, false},
        {"p0 at most -1", {linear_atom_t{{{0, -1}}, 1}}, true},
        {"p1 minus p0 at least 1", {linear_atom_t{{{0, -1}, {1, 1}}, 1}}, false},
        {"p0 plus p1 at most 0", {linear_atom_t{{{0, -1}, {1, -1}}, 0}}, true},
    };
    for (const row_t& r : rows) {
        lp_work_t w = work();
        const std::optional<equation_refutation_t> got = eq.refute(r.atoms, w);
        EXPECT_EQ(got.has_value(), r.refuted) << r.name;
        if (got) {
            // The refutation is checked from its weights and the incidence alone, apart from the
            // search that found it.
            EXPECT_TRUE(refutation_holds(eq.incidence(), r.atoms, *got)) << r.name;
        }
    }
}

TEST(PetriEquation, BoundsConservedPlacesAndNotUnboundedOnes)
{
    small_net_t s = cycle_and_source();
    // The cycle now holds 3 + 2 = 5 tokens, and firing keeps that sum.
    s.m0 = {3, 2, 0};
    petri_equation_t eq(incidence_of(net_of(s)));
    lp_work_t w = work();
    const std::optional<bound_certificate_t> both = eq.bound({0, 1}, w);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->bound, 5u);
    EXPECT_EQ(certified_bound(eq.incidence(), {0, 1}, *both), std::optional<std::uint64_t>(5));
    w = work();
    const std::optional<bound_certificate_t> one = eq.bound({1}, w);
    ASSERT_TRUE(one);
    // All five tokens can gather on p1, so one place alone has the same bound as the pair.
    EXPECT_EQ(one->bound, 5u);
    w = work();
    // The source fills p2 without end, so no bound may be returned.
    EXPECT_FALSE(eq.bound({2}, w));
}

// Starts from a valid refutation and spoils one thing per copy, so that each rejection has a
// single cause.
TEST(PetriEquation, TamperedCertificatesAreRejected)
{
    const petri_net_t net = net_of(cycle_and_source());
    petri_equation_t eq(incidence_of(net));
    const std::vector<linear_atom_t> atoms = {at_least({0, 1}, 2)};
    lp_work_t w = work();
    const std::optional<equation_refutation_t> r = eq.refute(atoms, w);
    ASSERT_TRUE(r);
    equation_refutation_t no_atom_weight = *r;
    // Without weight on the atom, the place weights only restate what the net conserves, which
    // contradicts nothing.
    no_atom_weight.atom_weights[0] = 0;
    equation_refutation_t negative = *r;
    // If p0 and p1 weigh 1, this leaves p0 + p1 - p2 at most 1, which does not exclude p0 + p1 >=
    // 2, since p2 may hold tokens.
    negative.place_weights.emplace_back(2, -1);
    equation_refutation_t missing = *r;
    // One atom but no weight for it: the sizes no longer match.
    missing.atom_weights.clear();
    for (const equation_refutation_t* bad : {&no_atom_weight, &negative, &missing})
        EXPECT_FALSE(refutation_holds(eq.incidence(), atoms, *bad));
    // Weighing the place the source fills lets that transition raise y . m.
    bound_certificate_t c{{{0, 1}, {1, 1}, {2, 1}}, 1, 0};
    EXPECT_FALSE(certified_bound(eq.incidence(), {0, 1}, c));
    bound_certificate_t low_weight{{{0, 1}, {1, 1}}, 2, 0};
    EXPECT_FALSE(certified_bound(eq.incidence(), {0, 1}, low_weight));
}

TEST(PetriEquation, NetsWithTransfersOrOpenInitialValuesAreNotLinear)
{
    petri_net_t net = net_of(cycle_and_source());
    net.init[2].at_least = true;
    EXPECT_FALSE(linear_net(net));
    // Built afresh, so that the open initial value set above is not what gets this net refused.
    net = net_of(cycle_and_source());
    // p2 receives from p1, an amount that depends on the marking and so cannot be a constant entry
    // of the incidence.
    net.transitions[0].updates.push_back({0, 2, {1}, 0});
    EXPECT_FALSE(linear_net(net));
}

namespace {

// Signed, so that taking too many tokens shows as a negative count.
typedef std::vector<std::int64_t> marking_t;

// Every marking a breadth-first search reaches, up to `limit` of them;
// `complete` when it saw them all.
std::set<marking_t> reachable(const small_net_t& s, std::size_t limit, bool& complete)
{
    std::set<marking_t> seen;
    std::deque<marking_t> todo;
    marking_t m0(s.m0.begin(), s.m0.end());
    seen.insert(m0);
    todo.push_back(m0);
    complete = true;
    while (!todo.empty()) {
        const marking_t m = todo.front();
        todo.pop_front();
        for (std::size_t t = 0; t < s.pre.size(); ++t) {
            marking_t next = m;
            bool enabled = true;
            // Subtracts while testing: 1 token less a weight of 2 gives -1, and the transition is
            // disabled. The half-changed copy is then thrown away.
            for (const auto& [p, w] : s.pre[t])
                enabled = enabled && (next[p] -= w) >= 0;
            if (!enabled)
                continue;
            // Added only after all needs were met, so a transition cannot use the tokens it is
            // about to produce.
            for (const auto& [p, w] : s.post[t])
                next[p] += w;
            // Tested before the limit, so a net with exactly `limit` markings still counts as
            // complete.
            if (seen.count(next))
                continue;
            if (seen.size() >= limit) {
                complete = false;
                return seen;
            }
            seen.insert(next);
            todo.push_back(next);
        }
    }
    return seen;
}

// True when all atoms hold in m; an empty list holds everywhere.
bool satisfies(const marking_t& m, const std::vector<linear_atom_t>& atoms)
{
    for (const linear_atom_t& a : atoms) {
        std::int64_t sum = 0;
        for (const auto& [p, c] : a.terms)
            sum += c * m[p];
        if (sum < a.bound)
            return false;
    }
    return true;
}

// Two to five places with 0 to 2 tokens each, one to five transitions, and arcs of weight 1 or 2,
// each present one time in three. At least two places are needed because the test bounds places 0
// and 1.
small_net_t random_net(std::mt19937& rng)
{
    // The plain remainder gives the same nets with every standard library, which the standard
    // distributions do not promise.
    auto pick = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
    small_net_t s;
    s.places = 2 + pick(4);
    for (unsigned p = 0; p < s.places; ++p)
        s.m0.push_back(pick(3));
    const unsigned transitions = 1 + pick(5);
    s.pre.resize(transitions);
    s.post.resize(transitions);
    for (unsigned t = 0; t < transitions; ++t)
        for (unsigned p = 0; p < s.places; ++p) {
            if (pick(3) == 0)
                s.pre[t].emplace_back(p, 1 + pick(2));
            if (pick(3) == 0)
                s.post[t].emplace_back(p, 1 + pick(2));
        }
    return s;
}

} // namespace

TEST(PetriEquation, NothingItProvesIsContradictedByAReachableMarking)
{
    std::mt19937 rng(20270103);
    // Counted because the checks below run only when a proof is returned; without the counts, a
    // solver that proved nothing would pass.
    unsigned refuted = 0, bounded = 0;
    for (unsigned round = 0; round < 400; ++round) {
        const small_net_t s = random_net(rng);
        bool complete = false;
        // A search cut at the limit is still of use: each marking it did reach is real and can
        // contradict a proof.
        const std::set<marking_t> reached = reachable(s, 3000, complete);
        petri_equation_t eq(incidence_of(net_of(s)));
        std::vector<linear_atom_t> atoms;
        for (unsigned i = 0, n = 1 + rng() % 2; i < n; ++i) {
            linear_atom_t a;
            // Weights run from -2 to 2 and zeros are left out, so an atom may have no terms at
            // all. It then reads 0 >= bound, which is false everywhere for a positive bound and
            // may rightly be refuted.
            for (unsigned p = 0; p < s.places; ++p)
                if (const int c = static_cast<int>(rng() % 5) - 2; c != 0)
                    a.terms.emplace_back(p, c);
            a.bound = static_cast<int>(rng() % 6) - 1;
            atoms.push_back(a);
        }
        lp_work_t w = work();
        if (eq.refute(atoms, w)) {
            ++refuted;
            for (const marking_t& m : reached)
                ASSERT_FALSE(satisfies(m, atoms)) << "round " << round << ": refuted, yet reached";
        }
        const std::vector<unsigned> places = {0, 1};
        w = work();
        if (const std::optional<bound_certificate_t> b = eq.bound(places, w)) {
            ++bounded;
            // Token counts are never negative in a reached marking, so the cast keeps the value.
            for (const marking_t& m : reached)
                ASSERT_LE(static_cast<std::uint64_t>(m[0] + m[1]), b->bound) << "round " << round;
        }
    }
    std::cout << refuted << " refuted, " << bounded << " bounded of 400 random nets" << std::endl;
    // The nets are small enough that both kinds of proof occur often.
    EXPECT_GT(refuted, 40u);
    EXPECT_GT(bounded, 40u);
}

// The state equation strengthened with traps: the largest trap within a set
// against every subset tried by brute force; hand-made nets that the plain
// equation leaves open and traps close (a cycle that keeps a token, mutual
// exclusion by read arcs); and, on many random nets, that nothing it
// refutes is reached by an independent breadth-first explorer, that every
// certificate passes both exact checks (relax's and the independent one of
// src/netcert), and that tampered ones fail both.
#include "netcert/trap_refutation_check.h"
#include "relax/petri_equation.h"
#include "relax/petri_traps.h"
#include "sweep_scale.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <random>
#include <set>

namespace {

typedef std::vector<std::pair<unsigned, std::uint32_t>> arcs_t;

// A net from pre/post weight lists; a place in both is a read (or partial) arc.
struct small_net_t {
    unsigned places = 0;
    std::vector<std::uint32_t> m0;
    std::vector<arcs_t> pre, post;
};

petri_net_t net_of(const small_net_t& s)
{
    petri_net_t net;
    for (unsigned p = 0; p < s.places; ++p) {
        net.places.push_back("p" + std::to_string(p));
        net.init.push_back({0, p, s.m0[p], false});
    }
    for (std::size_t t = 0; t < s.pre.size(); ++t) {
        petri_transition_t tr;
        std::map<unsigned, std::int64_t> delta;
        for (const auto& [p, w] : s.pre[t]) {
            tr.guards.push_back({p, w});
            delta[p] -= w;
        }
        for (const auto& [p, w] : s.post[t])
            delta[p] += w;
        for (const auto& [p, d] : delta)
            if (d != 0)
                tr.updates.push_back({0, p, {}, d});
        net.transitions.push_back(tr);
    }
    return net;
}

// Whether `q` (a flag per place) is a trap, straight from the arcs: every
// transition with an input place in q has an output place in q.
bool brute_trap(const small_net_t& s, const std::vector<char>& q)
{
    for (std::size_t t = 0; t < s.pre.size(); ++t) {
        bool in = false, out = false;
        for (const auto& [p, w] : s.pre[t])
            in = in || (w > 0 && q[p]);
        for (const auto& [p, w] : s.post[t])
            out = out || (w > 0 && q[p]);
        if (in && !out)
            return false;
    }
    return true;
}

typedef std::vector<std::int64_t> marking_t;

// Every marking reachable, up to `limit`; `complete` when it saw them all.
std::set<marking_t> explore(const small_net_t& s, std::size_t limit, bool& complete)
{
    std::set<marking_t> seen{marking_t(s.m0.begin(), s.m0.end())};
    std::deque<marking_t> todo(seen.begin(), seen.end());
    complete = true;
    while (!todo.empty()) {
        const marking_t m = todo.front();
        todo.pop_front();
        for (std::size_t t = 0; t < s.pre.size(); ++t) {
            marking_t next = m;
            bool enabled = true;
            for (const auto& [p, w] : s.pre[t])
                enabled = enabled && (next[p] -= w) >= 0;
            if (!enabled)
                continue;
            for (const auto& [p, w] : s.post[t])
                next[p] += w;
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

linear_atom_t sum_at_least(std::vector<unsigned> places, std::int64_t k, std::int64_t sign = 1)
{
    linear_atom_t a;
    for (unsigned p : places)
        a.terms.emplace_back(p, sign);
    a.bound = k;
    return a;
}

// The certificate as the independent checker reads it.
std::string independent_error(const petri_net_t& net, const std::vector<linear_atom_t>& atoms,
                              const trap_refutation_t& r)
{
    std::vector<net_linear_constraint_t> constraints;
    for (const linear_atom_t& a : atoms)
        constraints.push_back({a.terms, a.bound});
    return trap_refutation_error(
        net, constraints, {r.equation.place_weights, r.equation.atom_weights, r.traps.traps, r.traps.weights});
}

// A certificate of the given weights and traps.
trap_refutation_t certificate(std::vector<std::int64_t> atom_weights, std::vector<std::vector<unsigned>> traps,
                              std::vector<std::int64_t> trap_weights)
{
    trap_refutation_t r;
    r.equation.atom_weights = std::move(atom_weights);
    r.traps.traps = std::move(traps);
    r.traps.weights = std::move(trap_weights);
    return r;
}

lp_work_t work() { return lp_work_t{100000, 0}; }

// p0 -> p1 -> p0 with one token, and a way out of the cycle by t2 (p1 ->
// nothing) that, as `guarded`, needs p0 marked too (a read arc), or as
// `drain` does not.
small_net_t cycle(const char* way_out)
{
    small_net_t s;
    s.places = 4; // p2 -> p3 -> p2 is a second cycle, empty
    s.m0 = {1, 0, 0, 0};
    s.pre = {{{0, 1}}, {{1, 1}}, {}, {{2, 1}}, {{3, 1}}};
    s.post = {{{1, 1}}, {{0, 1}}, {}, {{3, 1}}, {{2, 1}}};
    const std::string w = way_out;
    if (w == "guarded")
        s.pre[2] = {{0, 1}, {1, 1}}, s.post[2] = {{0, 1}};
    else if (w == "drain")
        s.pre[2] = {{1, 1}};
    return s;
}

// Two processes: n_i -> c_i when the other's flag f_j is up (read arc),
// lowering the own flag f_i; back when leaving. Places n1 c1 f1 n2 c2 f2.
small_net_t mutex()
{
    small_net_t s;
    s.places = 6;
    s.m0 = {1, 0, 1, 1, 0, 1};
    s.pre = {{{0, 1}, {2, 1}, {5, 1}}, {{1, 1}}, {{3, 1}, {5, 1}, {2, 1}}, {{4, 1}}};
    s.post = {{{1, 1}, {5, 1}}, {{0, 1}, {2, 1}}, {{4, 1}, {2, 1}}, {{3, 1}, {5, 1}}};
    return s;
}

} // namespace

TEST(PetriTraps, HandMadeNetsThePlainEquationLeavesOpen)
{
    struct row_t {
        const char* name;
        small_net_t net;
        std::vector<linear_atom_t> atoms;
        bool plain, with_traps;
    } rows[] = {
        {"cycle emptied by a guarded way out", cycle("guarded"), {sum_at_least({0, 1}, 0, -1)}, false, true},
        {"cycle emptied by a drain (reachable)", cycle("drain"), {sum_at_least({0, 1}, 0, -1)}, false, false},
        {"two tokens in the guarded cycle", cycle("guarded"), {sum_at_least({0, 1}, 2)}, true, true},
        {"both processes critical", mutex(), {sum_at_least({1}, 1), sum_at_least({4}, 1)}, false, true},
        {"one process critical (reachable)", mutex(), {sum_at_least({1}, 1)}, false, false},
    };
    for (const row_t& r : rows) {
        const petri_net_t net = net_of(r.net);
        petri_equation_t eq(incidence_of(net));
        lp_work_t w = work();
        EXPECT_EQ(eq.refute(r.atoms, w).has_value(), r.plain) << r.name;
        w = work();
        const std::optional<trap_refutation_t> got = eq.refute_with_traps(r.atoms, w);
        ASSERT_EQ(got.has_value(), r.with_traps) << r.name;
        bool complete = false;
        const std::set<marking_t> reached = explore(r.net, 10000, complete);
        ASSERT_TRUE(complete) << r.name;
        const bool reachable = std::any_of(reached.begin(), reached.end(),
                                           [&r](const marking_t& m) { return satisfies(m, r.atoms); });
        EXPECT_EQ(reachable, !r.with_traps) << r.name;
        if (!got)
            continue;
        EXPECT_EQ(got->traps.traps.empty(), r.plain) << r.name;
        EXPECT_TRUE(refutation_holds(eq.incidence(), r.atoms, *got)) << r.name;
        EXPECT_EQ(independent_error(net, r.atoms, *got), "") << r.name;
    }
}

TEST(PetriTraps, ATrapLowersTheBoundOfTheCriticalSections)
{
    petri_equation_t eq(incidence_of(net_of(mutex())));
    const std::vector<unsigned> critical = {1, 4};
    lp_work_t w = work();
    const std::optional<bound_certificate_t> plain = eq.bound(critical, w);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->bound, 2u);
    w = work();
    const std::optional<trap_bound_t> b = eq.bound_with_traps(critical, w);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->bound.bound, 1u);
    EXPECT_EQ(certified_bound(eq.incidence(), critical, *b), std::optional<std::uint64_t>(1));
    trap_bound_t dropped = *b, lighter = *b;
    ASSERT_FALSE(b->traps.traps.empty());
    dropped.traps.traps[0].pop_back();
    lighter.traps.weights[0] += 1; // y no longer covers the traps' weights and the places'
    EXPECT_FALSE(certified_bound(eq.incidence(), critical, dropped));
    EXPECT_FALSE(certified_bound(eq.incidence(), critical, lighter));
}

TEST(PetriTraps, TamperedCertificatesFailBothChecks)
{
    const small_net_t s = cycle("guarded");
    const petri_net_t net = net_of(s);
    petri_equation_t eq(incidence_of(net));
    const std::vector<linear_atom_t> atoms = {sum_at_least({0, 1}, 0, -1)};
    lp_work_t w = work();
    const std::optional<trap_refutation_t> r = eq.refute_with_traps(atoms, w);
    ASSERT_TRUE(r);
    const std::vector<std::vector<unsigned>> the_cycle = {{0, 1}};
    ASSERT_EQ(r->traps.traps, the_cycle);
    std::vector<std::pair<const char*, trap_refutation_t>> bad;
    auto tamper = [&](const char* name, auto change) {
        trap_refutation_t t = *r;
        change(t);
        bad.emplace_back(name, t);
    };
    tamper("a place dropped from the trap", [](trap_refutation_t& t) { t.traps.traps[0] = {1}; });
    tamper("the other place dropped", [](trap_refutation_t& t) { t.traps.traps[0] = {0}; });
    tamper("the trap's weight zero", [](trap_refutation_t& t) { t.traps.weights[0] = 0; });
    tamper("the trap's weight negative", [](trap_refutation_t& t) { t.traps.weights[0] = -1; });
    tamper("no weight for the trap", [](trap_refutation_t& t) { t.traps.weights.clear(); });
    tamper("the atom's weight changed", [](trap_refutation_t& t) { t.equation.atom_weights[0] = 0; });
    tamper("places out of order", [](trap_refutation_t& t) { t.traps.traps[0] = {1, 0}; });
    // The empty cycle p2 p3 is a trap but holds no token: it would "prove"
    // any constraint, the reachable ones too.
    const trap_refutation_t unmarked = certificate({0}, {{2, 3}}, {1});
    bad.emplace_back("a trap not initially marked", unmarked);
    bad.emplace_back("a place out of range", certificate({0}, {{0, 1, 9}}, {1}));
    for (const auto& [name, t] : bad) {
        EXPECT_FALSE(refutation_holds(eq.incidence(), atoms, t)) << name;
        EXPECT_NE(independent_error(net, atoms, t), "") << name;
    }
    // The unmarked trap is a trap, and y . m0 = 0 < 1: only its being empty
    // initially fails it.
    EXPECT_TRUE(is_trap(eq.incidence(), {2, 3}));
    EXPECT_EQ(independent_error(net, atoms, unmarked), "a trap is not marked initially");
}

TEST(PetriTraps, WithoutTheNeedsTheDecrementsStandForThem)
{
    // t2 of the guarded cycle only reads p0: from its change alone p0 is no
    // input of it, and {p0, p1} no trap, since t2 takes from p1.
    petri_incidence_t inc = incidence_of(net_of(cycle("guarded")));
    EXPECT_TRUE(is_trap(inc, {0, 1}));
    inc.needs.clear();
    EXPECT_FALSE(is_trap(inc, {0, 1}));
    EXPECT_TRUE(is_trap(inc, {2, 3}));
}

namespace {

small_net_t random_net(std::mt19937& rng)
{
    auto pick = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
    small_net_t s;
    s.places = 2 + pick(5);
    for (unsigned p = 0; p < s.places; ++p)
        s.m0.push_back(pick(3) == 0 ? 1 + pick(2) : 0);
    const unsigned transitions = 1 + pick(6);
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

std::vector<char> flags_of(unsigned places, unsigned bits)
{
    std::vector<char> f(places);
    for (unsigned p = 0; p < places; ++p)
        f[p] = (bits >> p) & 1;
    return f;
}

std::vector<unsigned> places_of(const std::vector<char>& flags)
{
    std::vector<unsigned> out;
    for (unsigned p = 0; p < flags.size(); ++p)
        if (flags[p])
            out.push_back(p);
    return out;
}

} // namespace

TEST(PetriTraps, LargestTrapWithinIsTheUnionOfTheTrapsThere)
{
    std::mt19937 rng(20270104);
    for (unsigned round = 0; round < 300; ++round) {
        const small_net_t s = random_net(rng);
        const petri_incidence_t inc = incidence_of(net_of(s));
        trap_finder_t finder(inc);
        const unsigned subsets = 1u << s.places;
        for (unsigned within = 1; within < subsets; ++within) {
            std::vector<char> uni(s.places, 0);
            for (unsigned q = 1; q < subsets; ++q)
                if ((q & ~within) == 0 && brute_trap(s, flags_of(s.places, q)))
                    for (unsigned p = 0; p < s.places; ++p)
                        uni[p] |= (q >> p) & 1;
            const std::vector<unsigned> got = finder.largest_within(places_of(flags_of(s.places, within)));
            ASSERT_EQ(got, places_of(uni)) << "round " << round << ", within " << within;
            ASSERT_EQ(is_trap(inc, got), !got.empty());
            if (got.empty() || !initially_marked(inc, got))
                continue;
            // Shrunk with work to spare: marked, and no marked trap strictly inside.
            std::uint64_t spare = 1u << 20;
            const std::vector<unsigned> small = finder.shrink(got, spare);
            ASSERT_TRUE(is_trap(inc, small) && initially_marked(inc, small)) << "round " << round;
            unsigned bits = 0;
            for (const unsigned p : small)
                bits |= 1u << p;
            for (unsigned q = 1; q < subsets; ++q)
                if ((q & ~bits) == 0 && q != bits && brute_trap(s, flags_of(s.places, q))) {
                    ASSERT_FALSE(initially_marked(inc, places_of(flags_of(s.places, q)))) << "round " << round;
                }
        }
    }
}

namespace {

// Atoms that a marking may or may not meet: random sums, or a marked trap
// of the net asked to be empty (which the strengthened equation must
// refute whenever the plain one does not).
std::vector<linear_atom_t> random_atoms(std::mt19937& rng, const small_net_t& s, bool empty_trap, bool& asks_empty)
{
    std::vector<linear_atom_t> atoms;
    asks_empty = false;
    if (empty_trap) {
        const unsigned subsets = 1u << s.places;
        for (unsigned q = 1 + rng() % (subsets - 1), tries = 0; tries < subsets; ++tries, q = q % (subsets - 1) + 1) {
            const std::vector<char> f = flags_of(s.places, q);
            bool marked = false;
            for (unsigned p = 0; p < s.places; ++p)
                marked = marked || (f[p] && s.m0[p] > 0);
            if (marked && brute_trap(s, f)) {
                atoms.push_back(sum_at_least(places_of(f), 0, -1));
                asks_empty = true;
                break;
            }
        }
    }
    for (unsigned i = 0, n = rng() % 3; i < n || atoms.empty(); ++i) {
        linear_atom_t a;
        for (unsigned p = 0; p < s.places; ++p)
            if (const int c = static_cast<int>(rng() % 5) - 2; c != 0 && rng() % 2)
                a.terms.emplace_back(p, c);
        a.bound = static_cast<int>(rng() % 4) - 1;
        atoms.push_back(a);
    }
    return atoms;
}

// Certificates that must fail: a place dropped from a trap (each of the
// traps found is minimal, so what is left is no marked trap).
std::vector<trap_refutation_t> tampered(const trap_refutation_t& r)
{
    std::vector<trap_refutation_t> out;
    for (std::size_t i = 0; i < r.traps.traps.size(); ++i)
        for (std::size_t k = 0; k < r.traps.traps[i].size(); ++k) {
            trap_refutation_t t = r;
            t.traps.traps[i].erase(t.traps.traps[i].begin() + static_cast<long>(k));
            out.push_back(t);
        }
    return out;
}

} // namespace

TEST(PetriTraps, RandomNetsAgreeWithTheExplorerAndBothChecks)
{
    const sweep::scale_t scale = sweep::scale();
    std::mt19937 rng(20270105);
    unsigned plain = 0, traps_only = 0, emptied = 0;
    for (unsigned round = 0; round < 3000; ++round) {
        const small_net_t s = random_net(rng);
        bool asks_trap_empty = false;
        const std::vector<linear_atom_t> atoms = random_atoms(rng, s, round % 2 == 0, asks_trap_empty);
        if (!scale.takes(round))
            continue;
        const petri_net_t net = net_of(s);
        petri_equation_t eq(incidence_of(net));
        lp_work_t w = work();
        const bool plain_refutes = eq.refute(atoms, w).has_value();
        w = work();
        const std::optional<trap_refutation_t> r = eq.refute_with_traps(atoms, w);
        if (plain_refutes || asks_trap_empty) {
            ASSERT_TRUE(r) << "round " << round;
        }
        if (!r)
            continue;
        plain += plain_refutes;
        traps_only += !plain_refutes;
        emptied += asks_trap_empty && !plain_refutes;
        ASSERT_TRUE(refutation_holds(eq.incidence(), atoms, *r)) << "round " << round;
        ASSERT_EQ(independent_error(net, atoms, *r), "") << "round " << round;
        bool complete = false;
        for (const marking_t& m : explore(s, 4000, complete))
            ASSERT_FALSE(satisfies(m, atoms)) << "round " << round << ": refuted, yet reached";
        for (const trap_refutation_t& t : tampered(*r)) {
            ASSERT_FALSE(refutation_holds(eq.incidence(), atoms, t)) << "round " << round;
            ASSERT_NE(independent_error(net, atoms, t), "") << "round " << round;
        }
    }

    std::cout << plain << " refuted by the plain equation, " << traps_only << " only with traps (" << emptied
              << " asking a marked trap empty)" << std::endl;
    if (scale.full()) {
        EXPECT_GT(plain, 100u);
        EXPECT_GT(traps_only, 40u);
    }
}


TEST(PetriTraps, RandomNetsBoundsHoldOnEveryReachedMarking)
{
    const sweep::scale_t scale = sweep::scale();
    std::mt19937 rng(20270106);
    unsigned lowered = 0;
    for (unsigned round = 0; round < 2000; ++round) {
        const small_net_t s = random_net(rng);
        const std::vector<unsigned> places = {0, static_cast<unsigned>(1 + rng() % (s.places - 1))};
        if (!scale.takes(round))
            continue;
        petri_equation_t eq(incidence_of(net_of(s)));
        lp_work_t w = work();
        const std::optional<bound_certificate_t> plain = eq.bound(places, w);
        w = work();
        const std::optional<trap_bound_t> b = eq.bound_with_traps(places, w);
        if (plain) {
            ASSERT_TRUE(b) << "round " << round;
            ASSERT_LE(b->bound.bound, plain->bound) << "round " << round;
            lowered += b->bound.bound < plain->bound;
        }
        if (!b)
            continue;
        ASSERT_EQ(certified_bound(eq.incidence(), places, *b), std::optional<std::uint64_t>(b->bound.bound));
        bool complete = false;
        for (const marking_t& m : explore(s, 4000, complete))
            ASSERT_LE(static_cast<std::uint64_t>(m[places[0]] + m[places[1]]), b->bound.bound) << "round " << round;
    }
    std::cout << lowered << " bounds lowered by traps" << std::endl;
    if (scale.full()) {
        EXPECT_GT(lowered, 10u);
    }
}

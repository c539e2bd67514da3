// The reductions against an independent explorer on many small random
// nets (weights, self-loops, dead parts, chains with free or synchronising
// outputs, copies of transitions and
// places, constant and unread places) with random visible places and
// transitions: the original and the reduced net must have the same
// projections of their reachable markings onto the visible places, each
// with the same visible transitions enabled; every run of the reduced net
// carried back must replay on the original and reach a marking equal on
// the kept places, with the visible transitions enabled alike; no
// transition called dead is ever enabled; and the state equation's bound
// certificates and refutations found on the reduced net, carried back,
// must check on the original (they may fail to carry only past dead
// transitions).
#include "reduce/carry.h"
#include "reduce/carry_weights.h"
#include "reduce/reduce.h"
#include "reduce_explorer.h"
#include "reduce_record_check.h"
#include "relax/petri_equation.h"
#include "sweep_scale.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

using reduce_test::marking_t;

class random_net_t
{
public:
    explicit random_net_t(std::uint32_t seed) : rng_(seed) {}

    petri_net_t net()
    {
        petri_net_t n;
        const unsigned places = 3 + draw(5);
        for (unsigned p = 0; p < places; ++p)
            add_place(n, draw(3) == 0 ? 1 + draw(2) : 0);
        for (unsigned t = 3 + draw(5); t > 0; --t)
            add_random(n);
        for (unsigned k = draw(4); k > 0; --k)
            add_pattern(n);
        return n;
    }

    reduce_visible_t visible(const petri_net_t& n)
    {
        reduce_visible_t v;
        const unsigned mode = draw(6);
        for (unsigned p = 0; p < n.places.size(); ++p)
            if (mode == 0 || (mode > 1 && draw(4) == 0))
                v.places.push_back(p);
        for (unsigned t = 0; t < n.transitions.size(); ++t)
            if (mode == 0 || (mode > 1 && draw(5) == 0))
                v.transitions.push_back(t);
        return v;
    }

    unsigned draw(unsigned bound) { return static_cast<unsigned>(rng_() % bound); }

private:
    std::mt19937 rng_;

    static unsigned add_place(petri_net_t& n, std::uint32_t tokens)
    {
        const unsigned p = static_cast<unsigned>(n.places.size());
        n.places.push_back("p" + std::to_string(p));
        n.init.push_back({0, p, tokens, false});
        return p;
    }

    static void add(petri_net_t& n, const std::map<unsigned, std::int64_t>& pre,
                    const std::map<unsigned, std::int64_t>& post)
    {
        petri_transition_t t;
        t.id = "t" + std::to_string(n.transitions.size());
        std::map<unsigned, std::int64_t> change = post;
        for (const auto& [p, w] : pre) {
            t.guards.push_back({p, static_cast<std::uint32_t>(w)});
            change[p] -= w;
        }
        for (const auto& [p, c] : change)
            if (c != 0)
                t.updates.push_back({0, p, {}, c});
        n.transitions.push_back(t);
    }

    std::map<unsigned, std::int64_t> side(const petri_net_t& n, unsigned arcs)
    {
        std::map<unsigned, std::int64_t> s;
        for (unsigned i = 0; i < arcs; ++i)
            s[draw(static_cast<unsigned>(n.places.size()))] += 1 + (draw(4) == 0);
        return s;
    }

    // Mostly transitions that do not add tokens, so that most nets are bounded.
    void add_random(petri_net_t& n)
    {
        const auto pre = side(n, 1 + draw(2));
        std::int64_t taken = 0;
        for (const auto& [p, w] : pre)
            taken += w;
        auto post = side(n, draw(3));
        std::int64_t put = 0;
        for (const auto& [p, w] : post)
            put += w;
        if (put > taken && draw(4) != 0)
            post = side(n, static_cast<unsigned>(taken > 1 ? 1 : 0));
        add(n, pre, post);
    }

    void add_pattern(petri_net_t& n)
    {
        const unsigned places = static_cast<unsigned>(n.places.size());
        const unsigned a = draw(places), b = draw(places);
        const std::int64_t w = 1 + (draw(3) == 0);
        switch (draw(7)) {
        case 0: { // a chain a -> p -> b, maybe with a second input or output
            const unsigned p = add_place(n, 0);
            add(n, {{a, 1}}, {{p, w}});
            if (draw(2) == 0)
                add(n, {{p, w}}, {{b, 1}});
            else // an output with a second input
                add(n, {{p, w}, {b, 1}}, {{a, 1}});
            if (draw(2) == 0)
                add(n, {{b, 1}}, {{p, w}});
            else if (draw(2) == 0)
                add(n, {{p, w}}, {{a, 1}});
            break;
        }
        case 1: { // a dead part behind an empty place
            const unsigned d = add_place(n, 0);
            add(n, {{d, 1}, {a, 1}}, {{b, 1}, {d, 1}});
            add(n, {{d, 1}}, {{a, 1}});
            break;
        }
        case 2: // a copy of a transition
            n.transitions.push_back(n.transitions[draw(static_cast<unsigned>(n.transitions.size()))]);
            n.transitions.back().id = "t" + std::to_string(n.transitions.size() - 1);
            break;
        case 3: // a transition that changes nothing
            add(n, {{a, w}}, {{a, w}});
            break;
        case 4: { // a constant place, read by self-loops with weights below and above it
            const unsigned c = add_place(n, 1 + draw(2));
            add(n, {{c, 1}, {a, 1}}, {{c, 1}, {b, 1}});
            add(n, {{c, 3}, {b, 1}}, {{c, 3}, {a, 1}});
            break;
        }
        case 5: { // a place only written
            const unsigned s = add_place(n, draw(2));
            add(n, {{a, 1}}, {{a, 1}, {s, 1}});
            break;
        }
        default: { // a place following another one, maybe shifted
            const unsigned f = add_place(n, n.init[a].count + draw(2));
            for (petri_transition_t& t : n.transitions) {
                for (const petri_update_t& u : std::vector<petri_update_t>(t.updates))
                    if (u.place == a)
                        t.updates.push_back({0, f, {}, u.constant});
                for (const petri_atom_t& g : std::vector<petri_atom_t>(t.guards))
                    if (g.place == a && draw(2) == 0)
                        t.guards.push_back({f, g.count});
            }
            break;
        }
        }
    }
};

struct view_t {
    std::vector<std::int64_t> values;
    std::vector<char> enabled;
    auto operator<=>(const view_t&) const = default;
};

view_t view_of_original(const petri_net_t& net, const reduction_t& r, const marking_t& m)
{
    view_t v;
    for (const unsigned p : r.visible_places)
        v.values.push_back(m[p]);
    for (const unsigned t : r.visible_transitions)
        v.enabled.push_back(reduce_test::enabled(net.transitions[t], m));
    return v;
}

view_t view_of_reduced(const reduction_t& r, const marking_t& m)
{
    view_t v;
    for (const unsigned p : r.visible_places)
        v.values.push_back(m[static_cast<unsigned>(r.place_of[p])]);
    for (const unsigned t : r.visible_transitions) {
        const int as = r.enabled_as[t];
        v.enabled.push_back(as >= 0 && reduce_test::enabled(r.net.transitions[static_cast<unsigned>(as)], m));
    }
    return v;
}

// Every run to a reduced marking, carried back, replays on the original to
// a marking equal on the kept places with the visible transitions alike.
void check_runs(const petri_net_t& net, const reduction_t& r, const reduce_test::reached_t& reduced)
{
    for (const marking_t& m : reduced.order) {
        const std::vector<unsigned> run = carry_run(r, reduced.run_to(m));
        const std::optional<marking_t> end = reduce_test::replay(net, run);
        ASSERT_TRUE(end) << "a carried-back run does not replay";
        for (unsigned i = 0; i < r.place_origin.size(); ++i)
            ASSERT_EQ((*end)[r.place_origin[i]], m[i]) << "on " << r.net.places[i];
        ASSERT_EQ(view_of_original(net, r, *end), view_of_reduced(r, m));
    }
}

bool has_dead_step(const reduction_t& r)
{
    return std::any_of(r.steps.begin(), r.steps.end(), [](const reduce_step_t& s) { return s.kind == reduce_step_t::dead; });
}

place_weights_t scaled(const place_weights_t& y, const carried_weights_t& c, const reduction_t& r)
{
    std::map<unsigned, std::int64_t> dense;
    for (const auto& [p, w] : y)
        dense[r.place_origin[p]] += w * c.factor;
    for (const auto& [p, a] : c.added)
        dense[p] += a;
    place_weights_t out;
    for (const auto& [p, w] : dense)
        if (w != 0)
            out.emplace_back(p, w);
    return out;
}

// Bounds of single visible places and refutations of "one more than the
// largest value seen", found on the reduced net and carried back. Returns
// how many were carried.
unsigned check_certificates(const petri_net_t& net, const reduction_t& r, const std::vector<std::int64_t>& largest)
{
    if (!linear_net(r.net) || r.visible_places.empty())
        return 0;
    const petri_incidence_t original = incidence_of(net);
    petri_equation_t reduced(incidence_of(r.net));
    unsigned carried = 0;
    for (std::size_t i = 0; i < r.visible_places.size(); ++i) {
        const unsigned p = r.visible_places[i];
        const unsigned rp = static_cast<unsigned>(r.place_of[p]);
        lp_work_t work{100000, 0};
        if (const auto b = reduced.bound({rp}, work)) {
            const auto c = carry_weights(net, r, b->weights);
            EXPECT_TRUE(c || has_dead_step(r)) << "a bound certificate did not carry back";
            if (c) {
                bound_certificate_t o{scaled(b->weights, *c, r), b->scale * c->factor, b->bound};
                EXPECT_EQ(certified_bound(original, {p}, o), std::optional<std::uint64_t>(b->bound));
                ++carried;
            }
        }
        const linear_atom_t above{{{rp, 1}}, largest[i] + 1};
        work = lp_work_t{100000, 0};
        if (const auto ref = reduced.refute({above}, work)) {
            // The weights y = u + A^T z are what carry back.
            std::map<unsigned, std::int64_t> y(ref->place_weights.begin(), ref->place_weights.end());
            y[rp] += ref->atom_weights[0];
            const auto c = carry_weights(net, r, place_weights_t(y.begin(), y.end()));
            EXPECT_TRUE(c || has_dead_step(r)) << "a refutation did not carry back";
            if (c) {
                equation_refutation_t o{scaled(ref->place_weights, *c, r), {ref->atom_weights[0] * c->factor}};
                EXPECT_TRUE(refutation_holds(original, {linear_atom_t{{{p, 1}}, largest[i] + 1}}, o));
                ++carried;
            }
        }
    }
    return carried;
}

struct sweep_counts_t {
    unsigned compared = 0, skipped = 0, reduced = 0, certificates = 0;
};

void compare(const petri_net_t& net, const reduce_visible_t& visible, sweep_counts_t& counts)
{
    const reduce_test::reached_t original = reduce_test::explore(net, 4000);
    if (!original.complete) {
        ++counts.skipped;
        return;
    }
    const reduction_t r = reduce_net(net, visible);
    ASSERT_TRUE(r.applied);
    ASSERT_EQ(reduce_check::check_record(net, r), "");
    const reduce_test::reached_t reduced = reduce_test::explore(r.net, 100000);
    ASSERT_TRUE(reduced.complete);
    std::set<view_t> seen, seen_reduced;
    std::vector<std::int64_t> largest(r.visible_places.size(), 0);
    for (const marking_t& m : original.order) {
        seen.insert(view_of_original(net, r, m));
        for (std::size_t i = 0; i < r.visible_places.size(); ++i)
            largest[i] = std::max(largest[i], m[r.visible_places[i]]);
        for (unsigned t = 0; t < net.transitions.size(); ++t)
            ASSERT_FALSE(r.dead[t] && reduce_test::enabled(net.transitions[t], m)) << net.transitions[t].id;
    }
    std::vector<std::int64_t> largest_reduced(r.visible_places.size(), 0);
    for (const marking_t& m : reduced.order) {
        seen_reduced.insert(view_of_reduced(r, m));
        for (std::size_t i = 0; i < r.visible_places.size(); ++i)
            largest_reduced[i] = std::max(largest_reduced[i], m[static_cast<unsigned>(r.place_of[r.visible_places[i]])]);
    }
    ASSERT_EQ(seen, seen_reduced) << "the visible projections differ";
    ASSERT_EQ(largest, largest_reduced) << "the bounds of the visible places differ";
    check_runs(net, r, reduced);
    counts.certificates += check_certificates(net, r, largest);
    ++counts.compared;
    counts.reduced += r.net.transitions.size() < net.transitions.size() || r.net.places.size() < net.places.size();
}

TEST(ReduceOracle, ReducedNetsAgreeWithTheOriginalOnEverythingVisible)
{
    const sweep::scale_t scale = sweep::scale();
    sweep_counts_t counts;
    for (std::uint32_t seed = 0; seed < 3000; ++seed) {
        if (!scale.takes(seed))
            continue;
        random_net_t gen(seed);
        const petri_net_t net = gen.net();
        for (unsigned v = 0; v < 3; ++v) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", visible set " + std::to_string(v));
            compare(net, gen.visible(net), counts);
            if (HasFatalFailure())
                return;
        }
    }
    // The sweep must have compared most of its nets, and reduced many.
    EXPECT_GT(counts.compared, 3 * counts.skipped);
    EXPECT_GT(counts.reduced, counts.compared / 4);
    EXPECT_GT(counts.certificates, 0u);
    std::cout << counts.compared << " compared, " << counts.skipped << " unbounded or too large, " << counts.reduced
              << " reduced, " << counts.certificates << " certificates carried back\n";
}

} // namespace

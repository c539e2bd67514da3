// The exploration and the walks against the independent explorer
// (explore_reference.h) on many small generated nets: weights, self-loops,
// transfers, dead transitions, bounded and unbounded nets, huge constants
// and inexact initial values; the exploration in each way of packing
// markings (dense, listed, and as it chooses).
#include "explore/breadth_first.h"
#include "explore/random_walk.h"

#include "explore_reference.h"
#include "random_petri_net.h"
#include "sweep_scale.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Everything an observer is shown, in order.
struct recorder_t : explore_observer_t {
    std::vector<reference::marking_t> markings;
    std::vector<std::vector<unsigned>> runs; // seen_run of each marking
    std::vector<marking_id_t> ids;
    std::vector<reference::marking_t> enabled_at; // the marking shown with each enabled list
    std::vector<std::vector<unsigned>> enabled_lists;

    bool marking(const explore_seen_t& s) override
    {
        markings.emplace_back(s.tokens.begin(), s.tokens.end());
        runs.push_back(seen_run(s));
        ids.push_back(s.id);
        return true;
    }
    bool enabled(const explore_seen_t& s, std::span<const unsigned> ts) override
    {
        enabled_at.emplace_back(s.tokens.begin(), s.tokens.end());
        enabled_lists.emplace_back(ts.begin(), ts.end());
        return true;
    }
};

std::vector<unsigned> enabled_in(const petri_net_t& net, const reference::marking_t& m)
{
    std::vector<unsigned> ts;
    for (unsigned t = 0; t < net.transitions.size(); ++t)
        if (reference::enabled(net.transitions[t], m))
            ts.push_back(t);
    return ts;
}

explore_status_t expected_status(const petri_net_t& net, const reference::exploration_t& ref)
{
    if (ref.budget)
        return explore_status_t::markings_budget;
    if (ref.overflow)
        return explore_status_t::overflow;
    return reference::initial_exact(net) ? explore_status_t::complete : explore_status_t::complete_from_least;
}

// The stored set, markings and parents alike, is the reference's in the
// reference's order, every run rebuilt from the store replays to its
// marking, and the observer saw each marking once, in order.
void expect_same_store(const petri_net_t& net, const exploration_t& x, const reference::exploration_t& ref,
                       const recorder_t& rec)
{
    ASSERT_EQ(x.store->size(), ref.order.size());
    for_each_marking(*x.store, [&](marking_id_t id, std::span<const tokens_t> m) {
        ASSERT_EQ(reference::marking_t(m.begin(), m.end()), ref.order[id]) << "marking " << id;
        if (id > 0) {
            EXPECT_EQ(x.store->parent(id), ref.parent[id]);
            EXPECT_EQ(x.store->transition(id), ref.via[id]);
        }
        reference::marking_t end;
        ASSERT_TRUE(reference::replay(net, store_run(*x.store, id), end));
        EXPECT_EQ(end, ref.order[id]);
    });
    ASSERT_EQ(rec.markings, ref.order);
    for (std::size_t i = 0; i < rec.ids.size(); ++i) {
        EXPECT_EQ(rec.ids[i], i);
        EXPECT_EQ(rec.runs[i], store_run(*x.store, static_cast<marking_id_t>(i)));
    }
    for (std::size_t i = 0; i < rec.enabled_lists.size(); ++i) {
        ASSERT_LT(i, ref.order.size());
        EXPECT_EQ(rec.enabled_at[i], ref.order[i]);
        EXPECT_EQ(rec.enabled_lists[i], enabled_in(net, ref.order[i])) << "marking " << i;
    }
}

// A complete exploration's set holds the initial marking and is closed
// under every transition: checked here by firing every transition anew.
void expect_closed(const petri_net_t& net, const exploration_t& x)
{
    std::set<reference::marking_t> all;
    for_each_marking(*x.store, [&](marking_id_t, std::span<const tokens_t> m) { all.emplace(m.begin(), m.end()); });
    EXPECT_TRUE(all.count(reference::initial(net)));
    reference::marking_t next;
    for (const reference::marking_t& m : all)
        for (const petri_transition_t& tr : net.transitions)
            if (reference::fire(tr, m, next) == reference::fired_t::fired) {
                EXPECT_TRUE(all.count(next));
            }
}

struct coverage_t {
    unsigned complete = 0, budget = 0, overflow = 0, least = 0, relayouts = 0, listed = 0;
};

// One net explored in each encoding, each time as the reference explores it.
void explore_one(std::uint32_t seed, std::size_t budget, coverage_t& seen)
{
    const petri_net_t net = random_petri_net(seed).net();
    const explore_net_t compiled = compile_net(net);
    const reference::exploration_t ref = reference::explore(net, budget);
    for (const marking_encoding_t encoding :
         {marking_encoding_t::automatic, marking_encoding_t::dense, marking_encoding_t::listed}) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", encoding " + std::to_string(int(encoding)));
        recorder_t rec;
        explore_settings_t s;
        s.max_markings = budget;
        s.encoding = encoding;
        const exploration_t x = explore_breadth_first(compiled, &rec, s);
        ASSERT_TRUE(x.store);
        EXPECT_EQ(x.result.status, expected_status(net, ref)) << explore_status_name(x.result.status);
        EXPECT_EQ(x.result.overflowed, ref.overflow);
        EXPECT_EQ(x.result.initial_exact, reference::initial_exact(net));
        EXPECT_EQ(x.result.markings, ref.order.size());
        EXPECT_EQ(x.result.expanded, ref.expanded);
        EXPECT_EQ(x.result.max_tokens, ref.max_tokens);
        EXPECT_EQ(x.result.ever_enabled, ref.ever_enabled);
        expect_same_store(net, x, ref, rec);
        if (x.result.status == explore_status_t::complete ||
            x.result.status == explore_status_t::complete_from_least)
            expect_closed(net, x);
        seen.relayouts += x.store->ctr_relayouts > 0;
        seen.listed += x.store->layout.slots > 0;
    }
    seen.complete += ref.closed && reference::initial_exact(net);
    seen.least += ref.closed && !reference::initial_exact(net);
    seen.budget += ref.budget;
    seen.overflow += ref.overflow;
}

} // namespace

TEST(ExploreOracle, StoresTheReferenceMarkingsInItsOrderWithItsBoundsAndEnabledTransitions)
{
    const sweep::scale_t scale = sweep::scale();
    coverage_t seen;
    for (std::uint32_t seed = 0; seed < 4000; ++seed) {
        if (!scale.takes(seed))
            continue;
        explore_one(seed, seed % 4 == 0 ? 30 : 400, seen);
        if (testing::Test::HasFatalFailure())
            return;
    }
    // The generated nets reach every ending, make the store change its
    // layout and end with lists.
    if (scale.full()) {
        EXPECT_GT(seen.complete, 100u);
        EXPECT_GT(seen.least, 20u);
        EXPECT_GT(seen.budget, 100u);
        EXPECT_GT(seen.overflow, 10u);
        EXPECT_GT(seen.relayouts, 300u);
        EXPECT_GT(seen.listed, 300u);
    }
}

namespace {

struct walk_record_t {
    recorder_t rec;
    walk_result_t result;
};

walk_record_t walk_once(const explore_net_t& net, const walk_settings_t& s)
{
    walk_record_t w;
    w.result = random_walks(net, &w.rec, s);
    return w;
}

// Every marking a walk shows is where its run leads, every run is no longer
// than the depth, a walk goes on only from a marking that enables
// something and stops at the depth, and the bounds and enabled transitions
// of the result are those of the markings shown.
void expect_walks_replay(const petri_net_t& net, const walk_record_t& w, std::uint64_t depth)
{
    const recorder_t& rec = w.rec;
    ASSERT_EQ(rec.markings.size(), rec.enabled_lists.size());
    std::vector<tokens_t> max_tokens = reference::initial(net);
    std::vector<char> ever(net.transitions.size(), 0);
    for (std::size_t i = 0; i < rec.markings.size(); ++i) {
        reference::marking_t end;
        ASSERT_TRUE(reference::replay(net, rec.runs[i], end));
        ASSERT_EQ(end, rec.markings[i]);
        EXPECT_LE(rec.runs[i].size(), depth);
        std::vector<unsigned> sorted = rec.enabled_lists[i];
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, enabled_in(net, end));
        for (std::size_t p = 0; p < end.size(); ++p)
            max_tokens[p] = std::max(max_tokens[p], end[p]);
        for (const unsigned t : sorted)
            ever[t] = 1;
        if (i + 1 < rec.markings.size() && !rec.runs[i + 1].empty()) {
            EXPECT_FALSE(sorted.empty()) << "a walk went on from a deadlock";
            EXPECT_LT(rec.runs[i].size(), depth) << "a walk went on past its depth";
            EXPECT_EQ(rec.runs[i + 1].size(), rec.runs[i].size() + 1);
        }
    }
    EXPECT_EQ(w.result.max_tokens, max_tokens);
    EXPECT_EQ(w.result.ever_enabled, ever);
}

} // namespace

TEST(ExploreOracle, WalksReplayStayInTheReachableSetAndRepeatPerSeed)
{
    const sweep::scale_t scale = sweep::scale();
    for (std::uint32_t seed = 0; seed < 1500; ++seed) {
        if (!scale.takes(seed))
            continue;
        SCOPED_TRACE("seed " + std::to_string(seed));
        const petri_net_t net = random_petri_net(seed).net();
        const explore_net_t compiled = compile_net(net);
        walk_settings_t s;
        s.seed = seed * 7919u + 1;
        s.max_depth = 1 + seed % 12;
        s.max_steps = 300;
        const walk_record_t a = walk_once(compiled, s), b = walk_once(compiled, s);
        expect_walks_replay(net, a, s.max_depth);
        EXPECT_EQ(a.rec.runs, b.rec.runs);
        EXPECT_EQ(a.rec.markings, b.rec.markings);
        EXPECT_EQ(a.result.steps, b.result.steps);
        const reference::exploration_t ref = reference::explore(net, 5000);
        if (ref.closed) {
            const std::set<reference::marking_t> reachable(ref.order.begin(), ref.order.end());
            for (const reference::marking_t& m : a.rec.markings)
                EXPECT_TRUE(reachable.count(m));
        }
        if (testing::Test::HasFatalFailure())
            return;
    }
}

// The explorer's endings on hand-made nets: observer, budgets and the stop
// predicate (also while the store grows or is packed anew) each end it with
// their status and a prefix of the reference order; counts that outgrow
// their fields or 64 bits; sparse markings listed; the walks' statuses and
// the uniformity of their draws; allocation failure under a memory limit.
#include "explore/breadth_first.h"
#include "explore/random_walk.h"

#include "explore_reference.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <map>

namespace {

typedef std::vector<std::pair<unsigned, std::uint32_t>> arcs_t; // (place, weight)

struct arc_transition_t {
    // A place may stand in both lists: pre gives what must be there and is taken, post what is put
    // back, and pt_net nets the two.
    arcs_t pre, post;
};

// A place/transition net: guards p >= pre(p), constants post(p) - pre(p).
petri_net_t pt_net(std::vector<std::uint32_t> m0, const std::vector<arc_transition_t>& ts)
{
    petri_net_t net;
    for (unsigned p = 0; p < m0.size(); ++p) {
        net.places.push_back("p" + std::to_string(p));
        // Each place is listed with at_least false, so the initial marking counts as exact and an
        // exhausted search ends as complete, not complete_from_least.
        net.init.push_back({0, p, m0[p], false});
    }
    for (const arc_transition_t& a : ts) {
        petri_transition_t tr;
        // Arcs are summed per place because a transition may update a place only once; compile_net
        // refuses a second update. Taking 2 from a place and putting back 3 becomes a guard of 2
        // and one constant of +1.
        std::map<unsigned, std::int64_t> delta;
        for (const auto& [p, w] : a.pre) {
            tr.guards.push_back({p, w});
            delta[p] -= w;
        }
        for (const auto& [p, w] : a.post)
            delta[p] += w;
        // A self-loop of equal weights sums to 0 and leaves just its guard: the tokens must be
        // there, but firing does not change them.
        for (const auto& [p, d] : delta)
            if (d != 0)
                tr.updates.push_back({0, p, {}, d});
        net.transitions.push_back(tr);
    }
    return net;
}

// `tokens` tokens going round `places` places: C(tokens + places - 1, places - 1) markings.
petri_net_t ring(unsigned places, std::uint32_t tokens)
{
    std::vector<std::uint32_t> m0(places, 0);
    // All tokens start in place 0, so places must be at least 1.
    m0[0] = tokens;
    std::vector<arc_transition_t> ts;
    // Firing moves one token to the next place and the last place feeds the first, so the total
    // never changes and the set of markings is finite.
    for (unsigned p = 0; p < places; ++p)
        ts.push_back({{{p, 1}}, {{(p + 1) % places, 1}}});
    return pt_net(m0, ts);
}

// Records the markings shown and stops after a given number of calls.
struct stopping_observer_t : explore_observer_t {
    // The defaults are limits no test reaches, so an observer left as it is never asks to stop.
    std::size_t stop_markings = SIZE_MAX, stop_enabled = SIZE_MAX;
    std::vector<reference::marking_t> markings;
    std::size_t enabled_calls = 0;

    bool marking(const explore_seen_t& s) override
    {
        markings.emplace_back(s.tokens.begin(), s.tokens.end());
        // The marking is recorded before the count is compared: with a limit of 100 the hundredth
        // call still records its marking, then returns false.
        return markings.size() < stop_markings;
    }
    bool enabled(const explore_seen_t&, std::span<const unsigned>) override { return ++enabled_calls < stop_enabled; }
};

std::vector<reference::marking_t> stored(const marking_store_t& store)
{
    std::vector<reference::marking_t> all;
    for_each_marking(store, [&](marking_id_t, std::span<const tokens_t> m) { all.emplace_back(m.begin(), m.end()); });
    return all;
}

// The stored markings are the first ones of the reference order.
void expect_reference_prefix(const petri_net_t& net, const exploration_t& x)
{
    // The budget lies far above the 495 markings of the net explored here, so the reference runs
    // to its end and any store cut short can be compared with it.
    const reference::exploration_t ref = reference::explore(net, 1000000);
    const std::vector<reference::marking_t> all = stored(*x.store);
    // This must come before std::equal, which reads as many markings from ref.order as the store
    // holds and would run past its end if the store held more.
    ASSERT_LE(all.size(), ref.order.size());
    EXPECT_TRUE(std::equal(all.begin(), all.end(), ref.order.begin()));
}

} // namespace

TEST(Explore, EachEndingStopsWithItsStatusAfterAPrefixOfTheReferenceOrder)
{
    const petri_net_t net = ring(5, 8); // 495 markings
    const explore_net_t compiled = compile_net(net);
    // An unlimited run reports the bytes the whole exploration takes, so the bytes row can ask for
    // one byte less without a fixed figure that changes with the layout.
    const std::uint64_t all_bytes = explore_breadth_first(compiled, nullptr, {}).result.bytes;
    struct row_t {
        const char* name;
        std::size_t stop_markings, stop_enabled;
        // A maximum value stands for no limit, and stop_at_call 0 installs no stop predicate.
        std::uint64_t max_markings, max_bytes, stop_at_call;
        explore_status_t status;
        std::uint64_t markings; // 0: fewer than all, at least one
    } rows[] = {
        {"no limit", SIZE_MAX, SIZE_MAX, UINT64_MAX, UINT64_MAX, 0, explore_status_t::complete, 495},
        {"observer at a marking", 100, SIZE_MAX, UINT64_MAX, UINT64_MAX, 0, explore_status_t::observer_done, 100},
        {"observer at an expansion", SIZE_MAX, 50, UINT64_MAX, UINT64_MAX, 0, explore_status_t::observer_done, 0},
        {"markings budget", SIZE_MAX, SIZE_MAX, 100, UINT64_MAX, 0, explore_status_t::markings_budget, 100},
        {"markings budget one short", SIZE_MAX, SIZE_MAX, 494, UINT64_MAX, 0, explore_status_t::markings_budget, 494},
        {"markings budget just enough", SIZE_MAX, SIZE_MAX, 495, UINT64_MAX, 0, explore_status_t::complete, 495},
        {"no marking at all", SIZE_MAX, SIZE_MAX, 0, UINT64_MAX, 0, explore_status_t::markings_budget, 0},
        {"bytes budget", SIZE_MAX, SIZE_MAX, UINT64_MAX, all_bytes - 1, 0, explore_status_t::bytes_budget, 0},
        {"stop predicate", SIZE_MAX, SIZE_MAX, UINT64_MAX, UINT64_MAX, 300, explore_status_t::stopped, 0},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.name);
        stopping_observer_t obs;
        obs.stop_markings = row.stop_markings;
        obs.stop_enabled = row.stop_enabled;
        explore_settings_t b;
        b.max_markings = row.max_markings;
        b.max_bytes = row.max_bytes;
        std::uint64_t calls = 0;
        if (row.stop_at_call) {
            // With an interval of 1 the predicate is asked as often as the explorer can ask. It
            // answers true on one call alone, so the later check on calls also shows that nothing
            // is asked after the stop.
            b.stop_interval = 1;
            b.stop = [&] { return ++calls == row.stop_at_call; };
        }
        const exploration_t x = explore_breadth_first(compiled, &obs, b);
        EXPECT_EQ(x.result.status, row.status) << explore_status_name(x.result.status);
        EXPECT_EQ(x.result.markings, x.store->size());
        // In the table 0 means "some but not all", except in the row with a budget of no markings,
        // where it is the exact count; max_markings tells the two apart.
        if (row.markings != 0 || row.max_markings == 0) {
            EXPECT_EQ(x.result.markings, row.markings);
        } else {
            EXPECT_GT(x.result.markings, 0u);
            EXPECT_LT(x.result.markings, 495u);
        }
        // This compares order as well as content, and it holds for early endings too: no marking
        // is stored without being shown, or shown without being stored.
        EXPECT_EQ(obs.markings, stored(*x.store)) << "the observer saw each stored marking once";
        EXPECT_LE(x.result.bytes, row.max_bytes);
        if (row.stop_at_call) {
            EXPECT_EQ(calls, row.stop_at_call);
        }
        // The observer is shown the enabled transitions before the expansion counts as done, so a
        // stop at call 50 leaves 49 markings expanded.
        if (row.stop_enabled != SIZE_MAX) {
            EXPECT_EQ(x.result.expanded, row.stop_enabled - 1);
        }
        expect_reference_prefix(net, x);
    }
}

TEST(Explore, CountsBeyondSixtyFourBitsAreRefusedNeverWrapped)
{
    const std::int64_t big = std::numeric_limits<std::int64_t>::max(); // 2^63 - 1
    petri_net_t by_constant = pt_net({1}, {});
    // One token enables the transition for good, since it takes nothing away. The first firing
    // gives 1 + (2^63 - 1) = 2^63, the second 2^64 - 1, which still fits, and the third has no
    // 64-bit result.
    by_constant.transitions.push_back({0, "grow", {{0, 1}}, {{0, 0, {}, big}}});
    // Two one-shot pumps that bring a and b to 2^63 (a constant never
    // overflows here), then the transfer of b into a.
    petri_net_t by_transfer = pt_net({1, 1, 1, 1}, {});
    by_transfer.transitions.push_back({0, "pump_a", {{2, 1}}, {{0, 2, {}, -1}, {0, 0, {}, big}}});
    by_transfer.transitions.push_back({0, "pump_b", {{3, 1}}, {{0, 3, {}, -1}, {0, 1, {}, big}}});
    // The transfer has no guard, so it is enabled in every marking. With both pumps fired first it
    // would put 2^63 + 2^63 = 2^64 tokens in place 0, one more than the largest count.
    by_transfer.transitions.push_back({0, "move", {}, {{0, 0, {1}, 0}}});
    const struct {
        const char* name;
        petri_net_t net;
    } rows[] = {{"constant", by_constant}, {"transfer", by_transfer}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const exploration_t x = explore_breadth_first(compile_net(row.net), nullptr, {});
        const reference::exploration_t ref = reference::explore(row.net, 100000);
        // This makes sure that the net does overflow and that the reference was not cut short by
        // its budget, without which the comparison of the stores would prove little.
        ASSERT_TRUE(ref.overflow && !ref.budget);
        EXPECT_EQ(x.result.status, explore_status_t::overflow) << explore_status_name(x.result.status);
        EXPECT_TRUE(x.result.overflowed);
        // An overflow does not end the search: the successor that cannot be counted is left out
        // and the others are still followed, so the whole stored set must match.
        EXPECT_EQ(stored(*x.store), ref.order);
        EXPECT_EQ(x.result.max_tokens, ref.max_tokens);
    }
    const exploration_t x = explore_breadth_first(compile_net(by_constant), nullptr, {});
    // The largest 64-bit count is itself a legal marking; just the firing beyond it is refused.
    EXPECT_EQ(stored(*x.store), (std::vector<reference::marking_t>{{1}, {1 + tokens_t(big)}, {UINT64_MAX}}));
}

TEST(Explore, FieldsWidenAsCountsGrowAndEveryMarkingReadsBack)
{
    const struct {
        std::int64_t step;
        std::uint64_t markings;
        std::uint64_t widenings; // at least
    } rows[] = {{1, 70000, 5}, {std::int64_t(1) << 40, 20, 1}, {255, 3000, 3}};
    // The last counts are 69,999 (17 bits), 19 * 2^40 (45 bits) and 2,999 * 255 = 764,745 (20
    // bits), so the field of place 0 has to widen on the way, in many small steps or in one large
    // jump.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.step);
        // Place 1 keeps its single token throughout, which shows that packing the markings anew
        // leaves a neighbouring field intact.
        petri_net_t net = pt_net({0, 1}, {});
        net.transitions.push_back({0, "count", {}, {{0, 0, {}, row.step}}});
        explore_settings_t b;
        // The counter never ends by itself, so the budget is what ends each row.
        b.max_markings = row.markings;
        const exploration_t x = explore_breadth_first(compile_net(net), nullptr, b);
        EXPECT_EQ(x.result.status, explore_status_t::markings_budget);
        EXPECT_GE(x.store->ctr_relayouts, row.widenings);
        ASSERT_EQ(x.store->size(), row.markings);
        for_each_marking(*x.store, [&](marking_id_t id, std::span<const tokens_t> m) {
            // One transition makes the markings a chain, each found from the one before, so
            // marking n was reached by n firings and holds n * step.
            ASSERT_EQ(m[0], tokens_t(id) * tokens_t(row.step));
            ASSERT_EQ(m[1], 1u);
        });
        // The marking found beyond the budget does not count towards the maximum: 70,000 markings
        // with step 1 give 69,999.
        EXPECT_EQ(x.result.max_tokens[0], (row.markings - 1) * tokens_t(row.step));
    }
}

TEST(Explore, TheStopPredicateIsHeardWhileTheStoreGrowsOrIsPackedAnew)
{
    // A counter: its table of 65,536 entries grows at 49,153 markings. With
    // 16,383 places beside it, the store is packed anew at 256 markings (its
    // field from 8 bits to 16) and asks to stop every 64 records.
    const struct {
        const char* name;
        // Idle places stay at 0 and just make each marking larger, so that packing the store anew
        // takes long enough for the predicate to be asked.
        unsigned idle_places;
        // Stopping must leave what was there before the growth: 49,152 markings, three quarters of
        // the table, or the 256 markings with counts 0 to 255, the last that fits 8 bits.
        std::uint64_t markings;
        std::uint8_t width;
    } rows[] = {{"table", 0, 49152, 16}, {"records", 16383, 256, 8}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        petri_net_t net = pt_net(std::vector<std::uint32_t>(1 + row.idle_places, 0), {});
        net.transitions.push_back({0, "count", {}, {{0, 0, {}, 1}}});
        explore_settings_t s;
        s.max_markings = 100000; // should the predicate go unheard
        s.stop_interval = std::numeric_limits<std::uint64_t>::max(); // never asked between firings
        std::uint64_t calls = 0;
        // The first call already answers true. Counting the calls shows both that the growing
        // store did ask and that it asked no more afterwards.
        s.stop = [&] { return ++calls > 0; };
        const exploration_t x = explore_breadth_first(compile_net(net), nullptr, s);
        EXPECT_EQ(x.result.status, explore_status_t::stopped) << explore_status_name(x.result.status);
        EXPECT_EQ(calls, 1u);
        ASSERT_EQ(x.store->size(), row.markings); // the store as it was before
        // The width is still the old one, so an abandoned repacking has not replaced the layout.
        EXPECT_EQ(x.store->layout.width[0], row.width);
        for_each_marking(*x.store, [&](marking_id_t id, std::span<const tokens_t> m) { ASSERT_EQ(m[0], id); });
    }
}

TEST(Explore, SparseMarkingsOfManyPlacesAreListed)
{
    // Two rings of 100 places with one token each: 10,000 markings of 200
    // places that mark 2. Listed: 5 slots of 8 bits; dense: 200 bits.
    std::vector<std::uint32_t> m0(200, 0);
    m0[0] = m0[100] = 1;
    std::vector<arc_transition_t> ts;
    // Each ring wraps within its own 100 places, place 199 leading back to 100, so the tokens move
    // independently and give 100 * 100 markings.
    for (unsigned ring = 0; ring < 2; ++ring)
        for (unsigned p = 0; p < 100; ++p)
            ts.push_back({{{ring * 100 + p, 1}}, {{ring * 100 + (p + 1) % 100, 1}}});
    const petri_net_t net = pt_net(m0, ts);
    const reference::exploration_t ref = reference::explore(net, 20000);
    const struct {
        marking_encoding_t encoding;
        std::uint32_t slots, bytes;
    } rows[] = {{marking_encoding_t::automatic, 5, 5}, {marking_encoding_t::dense, 0, 25}};
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.encoding));
        explore_settings_t s;
        s.encoding = row.encoding;
        const exploration_t x = explore_breadth_first(compile_net(net), nullptr, s);
        EXPECT_EQ(x.result.status, explore_status_t::complete);
        EXPECT_EQ(x.store->layout.slots, row.slots);
        EXPECT_EQ(x.store->layout.bytes, row.bytes);
        // The encoding may change the size of a marking but not the order in which markings are
        // found.
        EXPECT_EQ(stored(*x.store), ref.order);
    }
}

TEST(Explore, ANetWithoutPlacesHasOneMarking)
{
    petri_net_t net;
    // Transitions without guards or updates are enabled everywhere. Firing one gives the same
    // empty marking again, which is already stored, so the search closes at one.
    net.transitions.resize(2);
    const exploration_t x = explore_breadth_first(compile_net(net), nullptr, {});
    EXPECT_EQ(x.result.status, explore_status_t::complete);
    EXPECT_EQ(x.result.markings, 1u);
    EXPECT_EQ(x.result.ever_enabled, (std::vector<char>{1, 1}));
}

TEST(Explore, CompilingRefusesNetsThatBreakTheModelsInvariant)
{
    const auto with = [](std::vector<petri_update_t> updates) {
        petri_net_t net = pt_net({0, 0}, {});
        net.transitions.push_back({0, "t", {}, std::move(updates)});
        return net;
    };
    // The valid net must stay last: the loop stops one row short of the end, and the final check
    // takes the last row as the one to accept.
    const petri_net_t rows[] = {
        with({{0, 0, {0}, 0}}),                 // its own origin
        with({{0, 0, {}, 1}, {0, 0, {}, 2}}),   // a place updated twice
        with({{0, 5, {}, 1}}),                  // no such place
        with({{0, 0, {}, 0}, {0, 1, {0}, 0}}), // fine: 0 moves into 1
    };
    for (std::size_t i = 0; i + 1 < std::size(rows); ++i)
        EXPECT_THROW(compile_net(rows[i]), std::invalid_argument) << i;
    petri_net_t two_origins = pt_net({0, 0, 0}, {});
    // Both updates claim the tokens of place 2. A transfer moves all of them, so 3 tokens would be
    // taken twice and leave the place at -3.
    two_origins.transitions.push_back({0, "t", {}, {{0, 0, {2}, 0}, {0, 1, {2}, 0}}});
    EXPECT_THROW(compile_net(two_origins), std::invalid_argument);
    EXPECT_NO_THROW(compile_net(rows[std::size(rows) - 1]));
}

namespace {

struct walk_observer_t : explore_observer_t {
    std::size_t stop_markings = SIZE_MAX;
    std::vector<std::vector<unsigned>> runs;
    bool marking(const explore_seen_t& s) override
    {
        // An empty run is the initial marking, shown at the start of a walk; longer runs list the
        // transitions fired since then.
        runs.push_back(seen_run(s));
        return runs.size() < stop_markings;
    }
};

} // namespace

TEST(Walks, DrawEachEnabledTransitionAlikeAndDifferBySeed)
{
    // Three transitions always enabled that change nothing: depth-one walks
    // draw among the three every time.
    petri_net_t net = pt_net({1}, {});
    net.transitions.resize(3);
    const explore_net_t compiled = compile_net(net);
    walk_settings_t s;
    // At depth 1 each walk is a single firing from the initial marking, so 3,000 steps are 3,000
    // draws among the same three transitions.
    s.max_depth = 1;
    s.max_steps = 3000;
    walk_observer_t obs;
    const walk_result_t r = random_walks(compiled, &obs, s);
    EXPECT_EQ(r.status, walk_status_t::steps_budget);
    EXPECT_EQ(r.steps, 3000u);
    unsigned drawn[3] = {0, 0, 0};
    for (const auto& run : obs.runs)
        if (!run.empty())
            ++drawn[run[0]];
    // The band of 150 to either side is nearly six standard deviations, and the draws repeat for a
    // given seed, so the outcome does not vary from run to run.
    for (const unsigned n : drawn) // 1000 expected, standard deviation 26
        EXPECT_TRUE(n > 850 && n < 1150) << n;
    walk_observer_t other;
    s.seed = 2;
    random_walks(compiled, &other, s);
    EXPECT_NE(obs.runs, other.runs);
}

TEST(Walks, EachEndingStopsWithItsStatus)
{
    // p0 -> p1 -> p2: a deadlock after two firings; nothing enabled in `dead`.
    const petri_net_t chain = pt_net({1, 0, 0}, {{{{0, 1}}, {{1, 1}}}, {{{1, 1}}, {{2, 1}}}});
    const petri_net_t dead = pt_net({0}, {{{{0, 1}}, {}}});
    const struct {
        const char* name;
        // The rows refer to the nets rather than hold them, so chain and dead must outlive the
        // table.
        const petri_net_t& net;
        std::uint64_t max_steps, stop_at_call;
        std::size_t stop_markings;
        walk_status_t status;
        std::uint64_t walks, deadlocks;
    } rows[] = {
        {"steps", chain, 10, 0, SIZE_MAX, walk_status_t::steps_budget, 6, 5},
        {"stop", chain, 100, 3, SIZE_MAX, walk_status_t::stopped, 2, 1},
        {"observer", chain, 100, 0, 5, walk_status_t::observer_done, 2, 1},
        {"dead initial", dead, 100, 0, SIZE_MAX, walk_status_t::dead_initial, 1, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        walk_settings_t s;
        s.max_steps = row.max_steps;
        std::uint64_t calls = 0;
        if (row.stop_at_call) {
            s.stop_interval = 1;
            s.stop = [&] { return ++calls == row.stop_at_call; };
        }
        walk_observer_t obs;
        obs.stop_markings = row.stop_markings;
        const walk_result_t r = random_walks(compile_net(row.net), &obs, s);
        EXPECT_EQ(r.status, row.status) << walk_status_name(r.status);
        EXPECT_EQ(r.walks, row.walks);
        EXPECT_EQ(r.deadlocks, row.deadlocks);
    }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
namespace {

std::uint64_t address_space_bytes()
{
    std::ifstream statm("/proc/self/statm");
    // The first number in statm is the size of the whole address space in pages. It stays 0 when
    // the file cannot be read.
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::uint64_t>(getpagesize());
}

} // namespace

TEST(Explore, AllocationFailureUnderAMemoryLimitEndsAsOutOfMemory)
{
    // Three counters that grow without end: the markings fill any memory.
    const petri_net_t net = pt_net({0, 0, 0}, {{{}, {{0, 1}}}, {{}, {{1, 1}}}, {{}, {{2, 1}}}});
    // The net is compiled before the limit is set, so the allocation that fails belongs to the
    // exploration.
    const explore_net_t compiled = compile_net(net);
    // The statement runs in a child process, so the lowered limit does not reach the other tests.
    // It allows 128 MiB beyond the address space already in use. The child reports through its
    // exit code: 0 needs the out-of-memory status, more than 100,000 markings, and a store still
    // readable after the failure, shown by replaying the run of its last marking. _Exit leaves at
    // once, without running destructors or exit handlers under the limit.
    EXPECT_EXIT(
        {
            struct rlimit lim;
            getrlimit(RLIMIT_AS, &lim);
            lim.rlim_cur = address_space_bytes() + (rlim_t(128) << 20);
            setrlimit(RLIMIT_AS, &lim);
            const exploration_t x = explore_breadth_first(compiled, nullptr, {});
            const marking_id_t last = static_cast<marking_id_t>(x.store->size() - 1);
            reference::marking_t end;
            const bool replays = reference::replay(net, store_run(*x.store, last), end) &&
                                 end == x.store->marking(last);
            std::_Exit(x.result.status == explore_status_t::out_of_memory && x.result.markings > 100000 && replays
                           ? 0
                           : 1);
        },
        testing::ExitedWithCode(0), "");
}
#endif

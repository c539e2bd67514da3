#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "generator.h"
#include "oracle.h"

namespace oracle {
namespace {

System parse(const std::string& text) {
    std::istringstream in(text);
    return parse_tts(in);
}

// Replays `w` from the initial state it names and tells whether it ends in a
// state covering `target`; the peak thread count is stored in `peak`.
bool witness_covers(const System& sys, const State& target, unsigned i_shared, unsigned i_local,
                    const Witness& w, unsigned* peak = nullptr) {
    const auto r = replay(sys, initial_state(sys, i_shared, i_local, w.initial_threads), w.steps);
    if (!r) return false;
    if (peak) *peak = r->peak_threads;
    return leq(target, r->final_state);
}

// ---------------------------------------------------------------- parsing

TEST(OracleParse, AcceptsCommentsBlankLinesAndSplitHeader) {
    const System sys = parse(
        "# a comment line\n"
        "2 # shared states\n"
        "3\n"
        "\n"
        "0 1 -> 1 2   # a thread move\n"
        "  1 2 ~> 0 0\n"
        "0 0 +> 0 1\r\n");
    EXPECT_EQ(sys.S, 2u);
    EXPECT_EQ(sys.L, 3u);
    const std::vector<Transition> want{{0, 1, 1, 2, Kind::Thread},
                                       {1, 2, 0, 0, Kind::Broadcast},
                                       {0, 0, 0, 1, Kind::Spawn}};
    EXPECT_EQ(sys.transitions, want);
}

TEST(OracleParse, RejectsMalformedFiles) {
    const char* bad[] = {
        "",                          // no sizes
        "# only a comment\n2\n",     // L missing
        "2 2 0\n",                   // extra header token
        "0 2\n",                     // no shared states
        "2 2\n0 0 => 1 1\n",         // unknown separator
        "2 2\n0 0 -> 1\n",           // too few tokens
        "2 2\n0 0 -> 1 1 1\n",       // too many tokens
        "2 2\n0 0 -> 2 1\n",         // shared state out of range
        "2 2\n0 2 -> 1 1\n",         // local state out of range
        "2 2\n-1 0 -> 1 1\n",        // negative number
        "2 2\n0x1 0 -> 1 1\n",       // not a decimal number
        "2 2\n0 0 -> 1 99999999999\n",  // does not fit
    };
    for (const char* text : bad) EXPECT_THROW(parse(text), std::runtime_error) << text;
}

TEST(OracleParse, Targets) {
    const System sys = parse("2 3\n");
    EXPECT_EQ(parse_target("1|0,2,2", sys), (State{1, {1, 0, 2}}));
    EXPECT_EQ(parse_target("0|", sys), (State{0, {0, 0, 0}}));
    EXPECT_EQ(target_text(State{1, {1, 0, 2}}), "1|0,2,2");
    for (const char* bad : {"1", "|0", "1|0,", "2|0", "1|3", "1|0|1", "1|a", " 1|0", "1|,0"})
        EXPECT_THROW(parse_target(bad, sys), std::runtime_error) << bad;
}

// ------------------------------------------------------- hand-made verdicts

struct HandCase {
    const char* name;
    const char* tts;
    const char* target;
    unsigned i_shared, i_local;
    bool single;
    bool coverable;
};

const HandCase kHandCases[] = {
    // A thread move changes the shared state, which blocks the others.
    {"thread_moves", "2 2\n0 0 -> 1 1\n", "1|1", 0, 0, false, true},
    {"thread_blocks_second", "2 2\n0 0 -> 1 1\n", "1|1,1", 0, 0, false, false},
    {"thread_leaves_rest", "2 2\n0 0 -> 1 1\n", "1|0,1", 0, 0, false, true},
    {"thread_single_leaves_none", "2 2\n0 0 -> 1 1\n", "1|0", 0, 0, true, false},
    {"initial_many_threads", "2 2\n0 0 -> 1 1\n", "0|0,0,0", 0, 0, false, true},
    {"initial_single_thread", "2 2\n0 0 -> 1 1\n", "0|0,0", 0, 0, true, false},
    // Lock: mutual exclusion holds, but two threads pass through in turn,
    // which needs the parameterized start.
    {"lock_excludes", "2 3\n0 0 -> 1 1\n1 1 -> 0 2\n", "1|1,1", 0, 0, false, false},
    {"lock_two_pass", "2 3\n0 0 -> 1 1\n1 1 -> 0 2\n", "0|2,2", 0, 0, false, true},
    {"lock_two_pass_single", "2 3\n0 0 -> 1 1\n1 1 -> 0 2\n", "0|2,2", 0, 0, true, false},
    // A broadcast from an empty local state still changes the shared state.
    {"broadcast_empty_source", "2 2\n0 1 ~> 1 0\n", "1|", 0, 0, true, true},
    {"broadcast_empty_source_keeps", "2 2\n0 1 ~> 1 0\n", "1|0", 0, 0, true, true},
    {"broadcast_empty_source_none", "2 2\n0 1 ~> 1 0\n", "1|1", 0, 0, false, false},
    {"broadcast_moves_all", "2 2\n0 1 ~> 1 0\n", "1|0,0", 0, 1, false, true},
    {"broadcast_source_emptied", "2 2\n0 1 ~> 1 0\n", "1|1", 0, 1, false, false},
    // Broadcast from a local state to itself: only the shared state changes.
    {"broadcast_same_local", "2 2\n0 0 ~> 1 0\n", "1|0,0", 0, 0, false, true},
    {"broadcast_same_local_none", "2 2\n0 0 ~> 1 0\n", "1|1", 0, 0, false, false},
    // Threads gathered in 1, then all swept to 2: nobody is left in 1.
    {"broadcast_after", "2 3\n0 0 -> 0 1\n0 1 ~> 1 2\n", "1|2,2", 0, 0, false, true},
    {"broadcast_after_source_empty", "2 3\n0 0 -> 0 1\n0 1 ~> 1 2\n", "1|1,2", 0, 0, false, false},
    {"broadcast_after_others_stay", "2 3\n0 0 -> 0 1\n0 1 ~> 1 2\n", "1|0,2,2", 0, 0, false, true},
    {"broadcast_after_single", "2 3\n0 0 -> 0 1\n0 1 ~> 1 2\n", "1|2,2", 0, 0, true, false},
    // Spawns create threads, but need a thread in the source local state.
    {"spawn_many", "1 2\n0 0 +> 0 1\n", "0|1,1,1", 0, 0, true, true},
    {"spawn_keeps_parent", "1 2\n0 0 +> 0 1\n", "0|0,1", 0, 0, true, true},
    {"spawn_not_in_source", "1 2\n0 0 +> 0 1\n", "0|0,0", 0, 0, true, false},
    {"spawn_needs_parent", "2 2\n0 0 +> 1 1\n", "1|", 0, 1, false, false},
    {"spawn_same_local", "2 1\n0 0 +> 0 0\n0 0 -> 1 0\n", "1|0,0,0", 0, 0, true, true},
    {"spawn_then_broadcast", "2 2\n0 0 +> 0 1\n0 1 ~> 1 0\n", "1|0,0,0", 0, 0, true, true},
    {"spawn_then_broadcast_empty", "2 2\n0 0 +> 0 1\n0 1 ~> 1 0\n", "1|1", 0, 0, true, false},
    // Initial shared state other than 0; unreachable shared states.
    {"other_initial_shared", "3 2\n0 0 -> 1 1\n1 0 -> 2 1\n", "2|1", 1, 0, false, true},
    {"other_initial_shared_past", "3 2\n0 0 -> 1 1\n1 0 -> 2 1\n", "1|1", 1, 0, false, false},
    {"two_steps", "3 2\n0 0 -> 1 1\n1 0 -> 2 1\n", "2|1,1", 0, 0, false, true},
    {"unreachable_shared", "3 1\n0 0 -> 1 0\n", "2|", 0, 0, false, false},
    {"no_transitions_empty_target", "1 1\n", "0|", 0, 0, true, true},
};

TEST(OracleHandCases, BothSearchesGiveTheKnownVerdict) {
    for (const auto& hc : kHandCases) {
        SCOPED_TRACE(hc.name);
        const System sys = parse(hc.tts);
        const State target = parse_target(hc.target, sys);
        const auto back = backward_coverable(sys, target, hc.i_shared, hc.i_local, hc.single);
        EXPECT_EQ(back.coverable, hc.coverable);
        ASSERT_EQ(back.witness.has_value(), back.coverable);
        if (back.witness) {
            EXPECT_TRUE(witness_covers(sys, target, hc.i_shared, hc.i_local, *back.witness));
        }

        // These systems are small enough that 4 threads (plus 4 spawned)
        // settle every case.
        const auto fwd = forward_bounded_coverable(sys, target, hc.i_shared, hc.i_local, hc.single, 4);
        EXPECT_EQ(fwd.coverable, hc.coverable);
        if (fwd.witness) {
            EXPECT_TRUE(witness_covers(sys, target, hc.i_shared, hc.i_local, *fwd.witness));
        }
    }
}

TEST(OracleHandCases, ParameterizedWitnessUsesFewestThreads) {
    // Three threads must pass the lock to fill local 2 with three threads.
    const System sys = parse("2 3\n0 0 -> 1 1\n1 1 -> 0 2\n");
    const State target = parse_target("0|2,2,2", sys);
    const auto back = backward_coverable(sys, target, 0, 0, false);
    ASSERT_TRUE(back.witness);
    EXPECT_EQ(back.witness->initial_threads, 3u);
    const auto fwd = forward_bounded_coverable(sys, target, 0, 0, false, 5);
    ASSERT_TRUE(fwd.witness);
    EXPECT_EQ(fwd.witness->initial_threads, 3u);
}

TEST(OracleForward, ReportsTheThreadCap) {
    // Unbounded spawning: the cap cuts the search, and a target above the
    // cap is missed even though it is coverable.
    const System sys = parse("1 2\n0 0 +> 0 1\n");
    const State target = parse_target("0|1,1,1,1", sys);
    const auto low = forward_bounded_coverable(sys, target, 0, 0, true, 1, 4);
    EXPECT_FALSE(low.coverable);
    EXPECT_TRUE(low.cap_hit);
    const auto high = forward_bounded_coverable(sys, target, 0, 0, true, 1, 5);
    EXPECT_TRUE(high.coverable);
    EXPECT_TRUE(backward_coverable(sys, target, 0, 0, true).coverable);
}

// ---------------------------------------------------------------- generator

TEST(OracleGenerator, DeterministicWellFormedAndVaried) {
    std::set<Kind> kinds;
    bool same_shared = false, other_shared = false, self_loop = false, single = false, param = false;
    std::set<unsigned> sizes_s, sizes_l, target_sizes;
    for (std::uint32_t seed = 0; seed < 300; ++seed) {
        const Case c = generate_case(seed);
        SCOPED_TRACE(c.tts + c.target_text);
        const Case again = generate_case(seed);
        EXPECT_EQ(c.tts, again.tts);
        EXPECT_EQ(c.target_text, again.target_text);
        EXPECT_EQ(c.i_shared, again.i_shared);
        EXPECT_EQ(c.i_local, again.i_local);
        EXPECT_EQ(c.single, again.single);

        const System sys = parse(c.tts);  // also checks every index is in range
        EXPECT_EQ(sys.S, c.system.S);
        EXPECT_EQ(sys.L, c.system.L);
        EXPECT_EQ(sys.transitions, c.system.transitions);
        EXPECT_EQ(parse_target(c.target_text, sys), c.target);
        EXPECT_LT(c.i_shared, sys.S);
        EXPECT_LT(c.i_local, sys.L);
        EXPECT_LE(sys.transitions.size(), 8u);
        const unsigned n = total_threads(c.target);
        EXPECT_TRUE(n >= 1 && n <= 3);

        for (std::size_t i = 0; i < sys.transitions.size(); ++i) {
            const Transition& t = sys.transitions[i];
            kinds.insert(t.kind);
            (t.s1 == t.s2 ? same_shared : other_shared) = true;
            self_loop = self_loop || (t.s1 == t.s2 && t.l1 == t.l2);
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_NE(sys.transitions[j], t) << "duplicate transition " << i;
        }
        (c.single ? single : param) = true;
        sizes_s.insert(sys.S);
        sizes_l.insert(sys.L);
        target_sizes.insert(n);
    }
    EXPECT_EQ(kinds.size(), 3u);
    EXPECT_TRUE(same_shared && other_shared && self_loop && single && param);
    EXPECT_EQ(sizes_s, (std::set<unsigned>{1, 2, 3, 4}));
    EXPECT_EQ(sizes_l, (std::set<unsigned>{1, 2, 3, 4}));
    EXPECT_EQ(target_sizes, (std::set<unsigned>{1, 2, 3}));
}

// ------------------------------------------------- differential properties

// Over generated systems, checks that the two searches agree wherever the
// bounded one can decide:
//  * every basis element really covers the target by its recorded run (the
//    predecessor rules are sound);
//  * a cover found forward is found backward, with no more initial threads
//    (the backward basis misses nothing the forward search reaches);
//  * a backward witness replays to a cover, and the forward search bounded
//    by exactly that witness's initial threads and peak thread count finds
//    a cover, in the parameterized case from exactly that many threads
//    (it cannot use fewer, by the previous point).
TEST(OracleProperty, BackwardAndBoundedForwardAgree) {
    unsigned unsafe = 0, safe = 0;
    for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
        const Case c = generate_case(seed);
        SCOPED_TRACE("seed " + std::to_string(seed) + "\n" + c.tts + "target " + c.target_text +
                     " i_shared " + std::to_string(c.i_shared) + " i_local " +
                     std::to_string(c.i_local) + (c.single ? " single" : " parameterized"));
        const System& sys = c.system;

        const auto back = backward_coverable(sys, c.target, c.i_shared, c.i_local, c.single);
        for (const auto& b : back.basis) {
            const auto r = replay(sys, b.state, b.run);
            ASSERT_TRUE(r) << "basis run not enabled from " << target_text(b.state);
            EXPECT_TRUE(leq(c.target, r->final_state)) << target_text(b.state);
        }

        const auto fwd = forward_bounded_coverable(sys, c.target, c.i_shared, c.i_local, c.single, 4, 7);
        if (fwd.coverable) {
            ASSERT_TRUE(back.coverable) << "forward found a cover the fixpoint missed";
            EXPECT_TRUE(witness_covers(sys, c.target, c.i_shared, c.i_local, *fwd.witness));
            EXPECT_LE(back.witness->initial_threads, fwd.witness->initial_threads);
        }

        if (!back.coverable) {
            ++safe;
            continue;
        }
        ++unsafe;
        unsigned peak = 0;
        ASSERT_TRUE(witness_covers(sys, c.target, c.i_shared, c.i_local, *back.witness, &peak));
        const unsigned n = back.witness->initial_threads;
        const auto tight = forward_bounded_coverable(sys, c.target, c.i_shared, c.i_local, c.single, n, peak);
        ASSERT_TRUE(tight.coverable) << "n=" << n << " peak=" << peak;
        EXPECT_EQ(tight.witness->initial_threads, n);
    }
    // Both verdicts must be common, or the agreement above says little.
    EXPECT_GE(safe, 500u);
    EXPECT_GE(unsafe, 500u);
    RecordProperty("safe", static_cast<int>(safe));
    RecordProperty("unsafe", static_cast<int>(unsafe));
}

}  // namespace
}  // namespace oracle

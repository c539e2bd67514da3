/*
 * Checks one expansion step, Post, and the two acceleration functions on hand-written cases,
 * comparing states by their printed form. build_net fills the global net and the dimensions and
 * must run before states and stores for that net are made. Post returns states that the caller has
 * to delete, and successors turns them into strings, with a star for those reached via a
 * broadcast. The last test replaces hand-written results by a simulator that fires moves one at a
 * time and compares it with Post on random chains.
 */
#include "core/lowerset.h"
#include "core/ostate.h"
#include "forward/post.h"
#include "model/net.h"
#include "process_state_guard.h"
#include "run/counters.h"
#include "run/settings.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

typedef std::vector<unsigned> seq_t;

// Repeating a local in `bounded` gives it several threads; a local in `unbounded` holds any
// number.
static OState make_state(unsigned shared, seq_t bounded, seq_t unbounded = {})
{
    return OState(shared, bounded.begin(), bounded.end(), unbounded.begin(), unbounded.end());
}

// The printed form serves as the key for comparisons: the shared state, then the bounded threads
// after a bar and the unbounded locals after a slash. An empty part is left out with its sign, as
// in 0|1 or 1/1,2.
static std::string text(const OState& s)
{
    std::ostringstream os;
    os << s;
    return os.str();
}

// Reads as an arrow from shared s1, local l1 to shared s2, local l2.
struct trans_t {
    unsigned s1, l1;
    trans_type type; // spawn_transition goes through net.store_spawn
    unsigned s2, l2;
};

// Builds the net with S shared and L local states (plus the spawn pool and
// one shared state per spawn); `init` is the initial shared state.
static void build_net(unsigned S, unsigned L, const std::vector<trans_t>& ts, unsigned init = 0)
{
    net.reset();
    BState::S = S;
    BState::L = L;
    net.spawn_local = L;
    for (const auto& t : ts) {
        if (t.type == spawn_transition)
            net.store_spawn({t.s1, t.l1}, {t.s2, t.l2});
        else
            net.store_transition({t.s1, t.l1}, {t.s2, t.l2}, t.type);
    }
    net.index_transitions();
    // The pool is the local with index L, one past the ordinary ones, so the local dimension grows
    // by one when a spawn was stored.
    if (net.has_spawns)
        BState::L = L + 1;
    // Copied last because spawns enlarge the shared dimension too: two shared states and one spawn
    // end as BState::S == 3. An earlier copy would leave OState with the old sizes.
    OState::S = BState::S;
    OState::L = BState::L;
    net.init = OState(init);
    // With the target check off, a target left from an earlier test cannot decide which shared
    // states are kept; a test that needs a target turns the check on after this call.
    net.check_target = false;
}

// Text forms of the successors, with "*" appended when via a broadcast.
static std::set<std::string> successors(const OState& s, lowerset_vec& store, mu_list& out, bool publish = false)
{
    // The states in the result belong to the caller, so each is deleted after its text is taken.
    // Parent, accel_from and depth must still be unset: Post computes states and leaves linking
    // them into the search tree to its caller.
    const ostate_set_t result = Post(&s, net, store, out, publish);
    std::set<std::string> texts;
    for (OState const* t : result) {
        EXPECT_EQ(t->parent, nullptr);
        EXPECT_EQ(t->accel_from, nullptr);
        EXPECT_EQ(t->depth, 0u);
        EXPECT_TRUE(t->consistent()) << *t;
        texts.insert(text(*t) + (t->via_broadcast ? "*" : ""));
        delete t;
    }
    return texts;
}

TEST(Post, SuccessorsOfOneStep)
{
    // The digits in the name are the source and target: shared 0, local 1 to shared 1, local 2.
    const trans_t thread01_12 = {0, 1, thread_transition, 1, 2};
    const trans_t bcast01_12 = {0, 1, broadcast_transition, 1, 2};
    // A thread move needs a thread in its source local, and an unbounded local loses none by it:
    // 0/1 becomes 1|2/1. A thread entering an unbounded local is absorbed, so 0|1,1/2 becomes
    // 1|1/2. A broadcast is enabled even with no thread to move, as 0|3 to 1|3 shows, but gives no
    // successor when it leaves the state as it was.
    struct Case {
        std::vector<trans_t> net;
        OState s;
        std::set<std::string> expected;
    } cases[] = {
        {{thread01_12}, make_state(0, {2, 3}), {}},
        {{thread01_12}, make_state(1, {1}), {}},
        {{thread01_12}, make_state(0, {1, 1}), {"1|1,2"}},
        {{thread01_12}, make_state(0, {}, {1}), {"1|2/1"}},
        {{thread01_12}, make_state(0, {1, 1}, {2}), {"1|1/2"}},
        {{thread01_12}, make_state(0, {}, {1, 2}), {"1/1,2"}},
        {{bcast01_12}, make_state(0, {1, 1, 2}), {"1|2,2,2*"}},
        {{bcast01_12}, make_state(0, {3}), {"1|3*"}},
        {{bcast01_12}, make_state(0, {2, 2}, {1}), {"1/2*"}},
        {{bcast01_12}, make_state(0, {1, 1}, {2}), {"1/2*"}},
        {{{0, 1, broadcast_transition, 0, 2}}, make_state(0, {3}), {}},
        {{{0, 1, broadcast_transition, 0, 2}}, make_state(0, {1, 3}), {"0|2,3*"}},
        {{{0, 1, thread_transition, 0, 1}}, make_state(0, {1}), {"0|1"}},
        {{{0, 1, broadcast_transition, 1, 1}}, make_state(0, {1, 1}), {"1|1,1*"}},
        // Several entries and targets: one successor each; the broadcast's
        // 1|2,2 equals the thread successor found before it and is dropped.
        {{thread01_12, {0, 1, thread_transition, 0, 3}, {0, 2, thread_transition, 1, 2}, bcast01_12},
         make_state(0, {1, 2}),
         {"1|2,2", "0|2,3", "1|1,2"}},
    };
    for (const auto& c : cases) {
        build_net(2, 4, c.net);
        // The arguments are the largest projection size and the number of shared states, the
        // latter matching the net just built.
        lowerset_vec store(2, 2);
        mu_list out;
        EXPECT_EQ(successors(c.s, store, out), c.expected) << c.s;
    }
}

TEST(Post, CrossesPassThroughSharedStatesInOneCall)
{
    // In the second case the broadcast takes 0|0,0 to 1|1,1, then single threads move on to 2|1,2
    // and 3|0,1. Just the end state is returned, and it keeps the broadcast mark of the first
    // move. `not_kept` lists the shared states that must be passed through without being stored.
    struct Case {
        std::vector<trans_t> net;
        OState s;
        std::set<std::string> expected;
        std::set<unsigned> not_kept;
    } cases[] = {
        // 0 -> 1 -> 2: shared 1 has one way in, one way out.
        {{{0, 0, thread_transition, 1, 1}, {1, 1, thread_transition, 2, 2}}, make_state(0, {0}), {"2|2"}, {1}},
        // A chain of two pass-through states, the first entered by a broadcast.
        {{{0, 0, broadcast_transition, 1, 1}, {1, 1, thread_transition, 2, 2}, {2, 2, thread_transition, 3, 0}},
         make_state(0, {0, 0}),
         {"3|0,1*"},
         {1, 2}},
        // A horizontal move keeps shared 1.
        {{{0, 0, thread_transition, 1, 1}, {1, 1, thread_transition, 2, 2}, {1, 0, thread_transition, 1, 0}},
         make_state(0, {0}),
         {"1|1"},
         {}},
        // The pass-through state's own transition is not enabled: nothing.
        {{{0, 0, thread_transition, 1, 1}, {1, 3, thread_transition, 2, 2}}, make_state(0, {0}), {}, {1}},
    };
    for (const auto& c : cases) {
        build_net(4, 4, c.net);
        lowerset_vec store(2, 4);
        mu_list out;
        EXPECT_EQ(successors(c.s, store, out), c.expected) << c.s;
        for (unsigned g : c.not_kept) {
            EXPECT_FALSE(net.kept(g)) << g;
            EXPECT_EQ(store.find(g), nullptr) << "no projections stored for pass-through shared " << g;
        }
        // Settled for every shared state at once, the answers stay.
        std::vector<bool> before;
        // The answers are taken one shared state at a time here, then compared with those after
        // settle_kept has decided them together.
        for (unsigned g = 0; g < 4; ++g)
            before.push_back(net.kept(g));
        net.settle_kept();
        for (unsigned g = 0; g < 4; ++g)
            EXPECT_EQ(net.kept(g), before[g]) << g;
        // A fresh store, so the second expansion does not start from the projections of the first.
        lowerset_vec settled_store(2, 4);
        EXPECT_EQ(successors(c.s, settled_store, out), c.expected) << c.s;
    }
}

// The chain alone would let shared 1 be passed through. Being the initial or the target shared
// state is enough to keep it, since a cover there would otherwise go unseen: the successor is then
// 1|1 and not 2|2.
TEST(Post, InitialAndTargetSharedStatesAreKept)
{
    const std::vector<trans_t> chain = {{0, 0, thread_transition, 1, 1}, {1, 1, thread_transition, 2, 2}};
    build_net(3, 3, chain, 1);
    EXPECT_TRUE(net.kept(1));
    build_net(3, 3, chain);
    net.check_target = true;
    net.target_fw = make_state(1, {1});
    EXPECT_TRUE(net.kept(1));
    lowerset_vec store(2, 3);
    mu_list out;
    EXPECT_EQ(successors(make_state(0, {0}), store, out), (std::set<std::string>{"1|1"}));
}

TEST(Post, SpawnsDrawThreadsFromThePool)
{
    // Header L = 3: local 3 is the pool, shared 2 the spawn's pass-through.
    build_net(2, 3, {{0, 0, spawn_transition, 1, 1}});
    ASSERT_EQ(BState::S, 3u);
    ASSERT_EQ(BState::L, 4u);
    // The spawning thread stays in local 0 and a new one appears in local 1, so 0|0/3 becomes
    // 1|0,1/3; the unbounded pool 3 is not used up. With no thread in local 0 the spawn is not
    // enabled, however full the pool is.
    struct Case {
        OState s;
        std::set<std::string> expected;
    } cases[] = {
        {make_state(0, {}, {0, 3}), {"1|1/0,3"}},
        {make_state(0, {0}, {3}), {"1|0,1/3"}},
        {make_state(0, {1}, {3}), {}},
    };
    for (const auto& c : cases) {
        lowerset_vec store(2, 3);
        mu_list out;
        EXPECT_EQ(successors(c.s, store, out), c.expected) << c.s;
        EXPECT_FALSE(net.kept(2));
    }
}

TEST(Post, ProjectsEveryKeptSuccessorAndPublishesOnRequest)
{
    const process_state_guard guard;
    build_net(2, 3, {{0, 0, thread_transition, 1, 1}, {0, 0, thread_transition, 1, 2}});
    kfw = -1;
    for (bool publish : {false, true}) {
        lowerset_vec store(2, 2);
        mu_list out;
        // Back to not_a_date_time, so that the check below shows that this very call recorded a
        // time.
        last_new_prj_found = boost::posix_time::ptime();
        successors(make_state(0, {0, 0}), store, out, publish);
        // 1|0,1 and 1|0,2: {0} {1} {2} {0,1} {0,2}.
        EXPECT_EQ(store.size(), 5u);
        EXPECT_EQ(out.list->size(), publish ? 5u : 0u);
        EXPECT_FALSE(last_new_prj_found.is_special());
        for (const auto& [g, n] : *out.list)
            EXPECT_EQ(g, 1u);
    }
    // An explicit forward bound is handed to the store.
    kfw = 1;
    lowerset_vec store(2, 2);
    mu_list out;
    successors(make_state(0, {0, 0}), store, out);
    EXPECT_EQ(store.size(), 3u);
}

TEST(Accel, TurnsGrownLocalsIntoOmega)
{
    // accel needs equal shared states and a `t` that is at least `anc` in every local; the bounded
    // locals that grew then become unbounded. From 0|1 to 0|1,1,2 both local 1 (one to two) and
    // local 2 (none to one) grew, giving 0/1,2. From 0|1,1 to 0|1,1,3 just local 3 grew. An
    // unbounded local of `anc` is not matched by any finite count.
    struct Case {
        OState anc, t;
        bool result;
        std::string after;
    } cases[] = {
        {make_state(0, {1}), make_state(0, {1, 1, 2}), true, "0/1,2"},
        {make_state(0, {1}), make_state(0, {1}), false, "0|1"},
        {make_state(0, {2}), make_state(0, {1}), false, "0|1"},
        {make_state(1, {1}), make_state(0, {1, 1}), false, "0|1,1"},
        {make_state(0, {1}), make_state(0, {}, {1}), true, "0/1"},
        {make_state(0, {1}, {2}), make_state(0, {1, 1}, {2}), true, "0/1,2"},
        {make_state(0, {1, 1}), make_state(0, {1, 1, 3}), true, "0|1,1/3"},
        {make_state(0, {}, {1}), make_state(0, {1, 1}), false, "0|1,1"},
    };
    // Taken by reference because accel rewrites `t` in place, and the text is read afterwards.
    for (auto& c : cases) {
        EXPECT_EQ(accel(&c.anc, &c.t), c.result) << c.anc << " " << c.t;
        EXPECT_EQ(text(c.t), c.after);
    }
}

TEST(Accel, AncestorWalk)
{
    // Chain root -> a1 -> a2 -> s; t is a successor of s. Only a1 is below t
    // unless a case says otherwise.
    struct Case {
        // Depth counts from the base: s is 1, a2 is 2 and a1 is 3. The walk records the depth
        // before it tests the bound, so bound 2 gives a checked depth of 3 without comparing a1,
        // and bound 0 gives 1.
        unsigned bound;
        // A broadcast ends the walk, since growth across it need not repeat: on t itself nothing
        // is checked, on a2 just s is.
        bool t_broadcast, a2_broadcast, s_is_root;
        OState t;
        const char* accel_from; // "a1", "s" or nothing
        unsigned depth_checked, accel_depth;
    } cases[] = {
        {500, false, false, false, make_state(0, {1, 1}), "a1", 3, 3},
        {2, false, false, false, make_state(0, {1, 1}), nullptr, 3, 0},
        {3, false, false, false, make_state(0, {1, 1}), "a1", 3, 3},
        {0, false, false, false, make_state(0, {1, 1}), nullptr, 1, 0},
        {500, true, false, false, make_state(0, {1, 1}), nullptr, 0, 0},
        {500, false, true, false, make_state(0, {1, 1}), nullptr, 1, 0},
        {500, false, false, true, make_state(0, {1, 1}), nullptr, 0, 0},
        {500, false, false, false, make_state(0, {3, 3}), "s", 1, 1},
        // Only the root is below t: never compared.
        {500, false, false, false, make_state(0, {0, 0}), nullptr, 3, 0},
    };
    for (auto& c : cases) {
        // The ancestors live on the stack of one iteration and are linked by hand below, so
        // expected pointers are looked up by name and not stored in the table.
        OState root = make_state(0, {0}), a1 = make_state(0, {1}), a2 = make_state(0, {2}), s = make_state(0, {3});
        a1.parent = &root;
        a2.parent = &a1;
        s.parent = &a2;
        a2.via_broadcast = c.a2_broadcast;
        c.t.via_broadcast = c.t_broadcast;
        const OState* base = c.s_is_root ? &root : &s;
        // The counters add up or keep maxima across calls, so they are cleared before each case.
        accelerations = 0;
        max_depth_checked = 0;
        max_accel_depth = 0;
        const std::string before = text(c.t);
        accelerate(&c.t, base, &root, c.bound);
        const bool accelerated = c.accel_from != nullptr;
        EXPECT_EQ(accelerations, accelerated ? 1u : 0u) << c.bound << " " << before;
        EXPECT_EQ(max_depth_checked, c.depth_checked) << c.bound << " " << before;
        EXPECT_EQ(max_accel_depth, c.accel_depth) << c.bound << " " << before;
        const OState* expected_from = !accelerated ? nullptr : std::string(c.accel_from) == "a1" ? &a1 : &s;
        EXPECT_EQ(c.t.accel_from, expected_from) << c.bound << " " << before;
        EXPECT_EQ(text(c.t) != before, accelerated) << before << " -> " << c.t;
    }
}

namespace {

// One move of a chain and the state it acts on, move by move: counts per
// local and the omega locals. The reference for runs of equal moves.
struct chain_move_t {
    // The shared states are implied by the position in the chain: move i leads from shared i to
    // shared i + 1.
    unsigned from, to;
    bool broadcast;
};

// Applies one move in place and returns false, with the state untouched, when a thread move finds
// its source empty. An unbounded local has count 0, and the function keeps it so.
bool step_by_step(const chain_move_t& m, std::vector<unsigned>& count, std::vector<bool>& omega)
{
    if (!m.broadcast) {
        if (!omega[m.from] && count[m.from] == 0)
            return false;
        // A thread move onto its own local still needs a thread there, but changes no count.
        // Unbounded ends are neither decremented nor incremented.
        if (m.from != m.to) {
            if (!omega[m.from])
                --count[m.from];
            if (!omega[m.to])
                ++count[m.to];
        }
        return true;
    }
    if (m.from == m.to)
        return true;
    // An unbounded source makes the target unbounded and itself empty; the target's finite count
    // is absorbed and cleared. A bounded source adds its count to a bounded target, so 2 and 1
    // become 0 and 3, while an unbounded target swallows it.
    if (omega[m.from]) {
        omega[m.from] = false;
        omega[m.to] = true;
        count[m.to] = 0;
    } else if (!omega[m.to]) {
        count[m.to] += count[m.from];
    }
    count[m.from] = 0;
    return true;
}

} // namespace

// Chains of pass-through states whose moves come in runs of equal ones
// (a translated rule that takes or puts back many tokens): Post crosses a
// run in one step and must end where the moves fired one by one end, or
// nowhere when one of them is not enabled. One store of runs serves every
// state of a net, as in a search.
TEST(Post, CrossesRunsOfEqualMovesAsMoveByMove)
{
    const process_state_guard guard;
    const unsigned L = 3;
    // The fixed seed and the use of the generator's raw output make the chains the same in each
    // run of the test.
    std::mt19937 rng(31);
    for (int round = 0; round < 200; ++round) {
        std::vector<chain_move_t> moves;
        while (moves.size() < 12) {
            const chain_move_t m{static_cast<unsigned>(rng() % L), static_cast<unsigned>(rng() % L), rng() % 6 == 0};
            // Thread moves are added in runs of one to six copies, and equal neighbours can join
            // into longer ones. The loop stops at 12 or more moves, at most 17.
            moves.insert(moves.end(), m.broadcast ? 1 : 1 + rng() % 6, m);
        }
        // 0 (initial) -> 1 -> ... -> n (kept: it has a horizontal move).
        std::vector<trans_t> ts;
        for (unsigned i = 0; i < moves.size(); ++i)
            ts.push_back({i, moves[i].from, moves[i].broadcast ? broadcast_transition : thread_transition, i + 1,
                          moves[i].to});
        const unsigned n = static_cast<unsigned>(moves.size());
        // Without this horizontal move nothing would mark n as a state to stop at; it also makes n
        // the single place where a successor can appear.
        ts.push_back({n, 0, thread_transition, n, 1});
        build_net(n + 1, L, ts);
        // Made anew for each net, since the runs it collects describe that net's chain, and shared
        // by the 30 start states so that reuse is tested as well.
        forward_runs_t runs;
        for (int k = 0; k < 30; ++k) {
            std::vector<unsigned> count(L);
            std::vector<bool> omega(L);
            seq_t bounded, unbounded;
            for (unsigned l = 0; l < L; ++l) {
                omega[l] = rng() % 4 == 0;
                // Counts from 0 to 8 lie around the run lengths, so some runs get through and
                // others fail part of the way.
                count[l] = omega[l] ? 0 : static_cast<unsigned>(rng() % 9);
                (omega[l] ? unbounded : bounded).insert(omega[l] ? unbounded.end() : bounded.end(),
                                                        omega[l] ? 1 : count[l], l);
            }
            const OState s = make_state(0, bounded, unbounded);
            bool enabled = true, via_broadcast = false;
            for (const chain_move_t& m : moves) {
                // Once a move fails the rest are skipped, and no successor is expected even if
                // earlier moves succeeded.
                enabled = enabled && step_by_step(m, count, omega);
                via_broadcast = via_broadcast || m.broadcast;
            }
            std::set<std::string> expected;
            if (enabled) {
                seq_t b, u;
                // Locals are added in ascending order, one entry per thread and a single entry for
                // an unbounded local.
                for (unsigned l = 0; l < L; ++l)
                    (omega[l] ? u : b).insert(omega[l] ? u.end() : b.end(), omega[l] ? 1 : count[l], l);
                expected.insert(text(make_state(n, b, u)) + (via_broadcast ? "*" : ""));
            }
            lowerset_vec store(2, n + 1);
            mu_list out;
            std::set<std::string> got;
            for (OState const* t : Post(&s, net, store, out, false, runs)) {
                got.insert(text(*t) + (t->via_broadcast ? "*" : ""));
                delete t;
            }
            // Spells out the chain for the failure message, with 0-1 for a thread move and 0~1 for
            // a broadcast.
            std::string chain;
            for (const chain_move_t& m : moves)
                chain += " " + std::to_string(m.from) + (m.broadcast ? "~" : "-") + std::to_string(m.to);
            EXPECT_EQ(got, expected) << "from " << s << " over" << chain;
        }
    }
}

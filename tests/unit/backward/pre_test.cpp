// Predecessor computation: one table of (net, state, expected minimal
// predecessors), covering thread and broadcast transitions, horizontal ones,
// spawns through the pool, pass-through shared states and the notes written
// for the transitions that give nothing.
#include "backward/pre.h"
#include "backward_net.h"
#include "process_state_guard.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <string>

namespace {

struct pre_case_t {
    const char* name;
    const char* tts;
    const char* target; // decides, with the initial state 0/0, which shared states are kept
    const char* x;
    std::set<std::string> expected;
    const char* note; // a line Pre must write to preinf, or empty
};

const char* const skipped = "Ignore: not smaller/incomparable predecessor resp. no predecessor";

const pre_case_t cases[] = {
    {"thread moving the counted thread", "2 4\n0 0 -> 1 0\n", "1|0", "1|0", {"0|0"}, ""},
    {"thread from another local", "2 4\n0 2 -> 1 0\n", "1|0", "1|0", {"0|2"}, ""},
    {"thread into an uncounted local", "2 4\n0 2 -> 1 3\n", "1|0", "1|0", {"0|0,2"}, ""},
    {"thread keeping its local", "2 4\n0 1 -> 1 1\n", "1|1", "1|1", {"0|1"}, ""},
    {"horizontal thread", "2 6\n1 2 -> 1 0\n", "1|0", "1|0", {"1|2"}, ""},
    {"horizontal thread above the state", "2 6\n1 2 -> 1 0\n", "1|5", "1|5", {}, skipped},
    {"horizontal self loop", "2 3\n1 1 -> 1 1\n", "1|1", "1|1", {}, skipped},
    {"broadcast splits the counted threads", "2 6\n0 2 ~> 1 0\n", "1|0,0", "1|0,0", {"0|0,0", "0|0,2", "0|2,2"}, ""},
    {"broadcast leaves no thread behind", "2 6\n0 2 ~> 1 0\n", "1|2", "1|2", {}, skipped},
    {"broadcast moving nobody", "2 6\n0 2 ~> 1 0\n", "1|5", "1|5", {"0|5"}, ""},
    {"horizontal broadcast gives the state itself too", "1 3\n0 1 ~> 0 2\n", "0|2", "0|2", {"0|1", "0|2"}, ""},
    {"spawn through the pool", "2 3\n0 2 +> 1 0\n", "1|0", "1|0", {"0|2,3"}, ""},
    {"pass-through shared state", "3 2\n0 0 -> 1 1\n1 1 -> 2 0\n", "2|0", "2|0", {"0|0"}, ""},
    {"no incoming transition", "2 2\n0 0 -> 1 1\n", "0|1", "0|1", {}, "Ignore: No incoming transition"},
    {"equal predecessors count once",
     "2 3\n0 1 -> 1 0\n0 1 ~> 1 0\n",
     "1|0,0",
     "1|0,0",
     {"0|0,0", "0|0,1", "0|1,1"},
     ""},
};

std::set<std::string> texts(const Breached_p_t& R)
{
    std::set<std::string> out;
    for (BState const* p : R) {
        std::ostringstream os;
        os << *p;
        out.insert(os.str());
    }
    return out;
}

TEST(Pre, MinimalPredecessorsTable)
{
    const process_state_guard guard;
    for (const pre_case_t& c : cases) {
        SCOPED_TRACE(c.name);
        bw_test::load_net(c.tts, c.target);
        const BState x(c.x, false);
        std::ostringstream log;
        std::streambuf* old = preinf.rdbuf(log.rdbuf());
        const Breached_p_t R = Pre(x, net);
        preinf.rdbuf(old);
        EXPECT_EQ(texts(R), c.expected);
        for (BState const* p : R) {
            EXPECT_TRUE(p->nb == nullptr && p->bl == nullptr && p->us == nullptr && p->fl == 0) << *p;
            EXPECT_TRUE(net.kept(p->shared)) << *p;
            delete p;
        }
        if (*c.note) {
            EXPECT_NE(log.str().find(std::string(c.note) + "\n"), std::string::npos) << log.str();
        }
    }
}

TEST(Pre, WritesEachTransitionItLooksAt)
{
    const process_state_guard guard;
    bw_test::load_net("2 3\n0 2 ~> 1 0\n0 1 -> 1 0\n", "1|0");
    const BState x("1|0", false);
    std::ostringstream log;
    std::streambuf* old = preinf.rdbuf(log.rdbuf());
    for (BState const* p : Pre(x, net))
        delete p;
    preinf.rdbuf(old);
    EXPECT_EQ(log.str(), "(0 1)->(1 0)\n(0 2)~>(1 0)\n");
}

// The pass-through state of the table is not kept: its predecessor state
// never reaches the caller, its own predecessors do.
TEST(Pre, PassThroughStatesAreNeitherKeptNorReturned)
{
    const process_state_guard guard;
    bw_test::load_net("3 2\n0 0 -> 1 1\n1 1 -> 2 0\n", "2|0");
    EXPECT_FALSE(net.kept(1));
    EXPECT_TRUE(net.kept(0));
    EXPECT_TRUE(net.kept(2));
}

oracle::State to_oracle(BState const& b, unsigned L)
{
    oracle::State s{b.shared, std::vector<unsigned>(L, 0)};
    for (const local_count_t& e : b.local)
        s.counts[e.local] += e.count;
    return s;
}

// Against the independent checker's one-step predecessors, for single
// thread and broadcast transitions and every state of up to three threads:
// each of Pre's results is a real predecessor (above a minimal one), and
// every minimal predecessor lies above one of Pre's results, unless it lies
// above the state itself (such a predecessor adds nothing and Pre drops it).
TEST(Pre, AgreesWithOneStepPredecessorsOfTheChecker)
{
    const process_state_guard guard;
    const unsigned S = 2, L = 3;
    for (unsigned kind = 0; kind < 2; ++kind)
        for (unsigned s1 = 0; s1 < S; ++s1)
            for (unsigned l1 = 0; l1 < L; ++l1)
                for (unsigned s2 = 0; s2 < S; ++s2)
                    for (unsigned l2 = 0; l2 < L; ++l2) {
                        const oracle::Transition t{s1, l1, s2, l2,
                                                   kind ? oracle::Kind::Broadcast : oracle::Kind::Thread};
                        oracle::System sys{S, L, {t}};
                        bw_test::load_net(sys, "0|0", 0, 0, false);
                        for (unsigned n = 0, codes = 1; n <= 3; ++n, codes *= L)
                            for (unsigned code = 0; code < codes; ++code) {
                                std::vector<unsigned> locals;
                                for (unsigned i = 0, c = code; i < n; ++i, c /= L)
                                    locals.push_back(c % L);
                                const BState x(s2, locals.begin(), locals.end(), false);
                                const oracle::State v = to_oracle(x, L);
                                const std::vector<oracle::State> want = oracle::predecessors(t, v);
                                const Breached_p_t got = Pre(x, net);
                                for (BState const* p : got) {
                                    bool real = false;
                                    for (const auto& q : want)
                                        real = real || oracle::leq(q, to_oracle(*p, L));
                                    EXPECT_TRUE(real) << *p << " for " << x;
                                }
                                for (const auto& q : want) {
                                    bool covered = oracle::leq(v, q);
                                    for (BState const* p : got)
                                        covered = covered || oracle::leq(to_oracle(*p, L), q);
                                    EXPECT_TRUE(covered) << oracle::target_text(q) << " for " << x;
                                }
                                for (BState const* p : got)
                                    delete p;
                            }
                    }
}

// Chains of pass-through states whose thread moves come in runs of equal
// ones (a translated rule that takes or puts back many tokens): Pre undoes
// a run in one step and must end where the checker's one-step predecessors,
// taken move by move, end. One store of runs serves every state of a net.
TEST(Pre, UndoesRunsOfEqualMovesAsMoveByMove)
{
    const process_state_guard guard;
    silence(preinf); // a channel that writes sees every move undone one by one
    const unsigned L = 3;
    std::mt19937 rng(41);
    for (int round = 0; round < 200; ++round) {
        // 0 (initial) -> 1 -> ... -> n (the target's shared state).
        oracle::System sys;
        sys.L = L;
        std::string chain;
        while (sys.transitions.size() < 12) {
            const unsigned from = static_cast<unsigned>(rng() % L), to = static_cast<unsigned>(rng() % L);
            for (unsigned k = 1 + rng() % 6; k > 0; --k) {
                const unsigned i = static_cast<unsigned>(sys.transitions.size());
                sys.transitions.push_back({i, from, i + 1, to, oracle::Kind::Thread});
                chain += " " + std::to_string(from) + "-" + std::to_string(to);
            }
        }
        const unsigned n = static_cast<unsigned>(sys.transitions.size());
        sys.S = n + 1;
        bw_test::load_net(sys, std::to_string(n) + "|0", 0, 0, false);
        backward_runs_t runs;
        for (int k = 0; k < 30; ++k) {
            std::vector<unsigned> locals;
            for (unsigned i = rng() % 8; i > 0; --i)
                locals.push_back(static_cast<unsigned>(rng() % L));
            const BState x(n, locals.begin(), locals.end(), false);
            oracle::State v = to_oracle(x, L);
            for (unsigned i = n; i-- > 0;) {
                const std::vector<oracle::State> p = oracle::predecessors(sys.transitions[i], v);
                ASSERT_EQ(p.size(), 1u);
                v = p[0];
            }
            std::set<std::string> got;
            for (BState const* p : Pre(x, net, runs)) {
                got.insert(oracle::target_text(to_oracle(*p, L)));
                delete p;
            }
            EXPECT_EQ(got, std::set<std::string>{oracle::target_text(v)}) << "from " << x << " over" << chain;
        }
    }
}

} // namespace

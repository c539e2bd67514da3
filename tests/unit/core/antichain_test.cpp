// Antichains of backward states: the listed edge cases, the failure
// assertions, and long random operation sequences under both policies
// against a naive list of states.
#include "core/antichain.h"
#include "core/store_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
// One entry per thread, holding its local state: {1, 1, 2} means two threads in 1 and one in 2.
typedef std::vector<unsigned> vec_t;

// Keeps test states alive and hands out pointers to them.
struct pool_t {
    // Growing the vector moves the owning pointers but not the states, so pointers handed out
    // earlier stay valid.
    std::vector<std::unique_ptr<BState>> states;
    bstate_t make(unsigned shared, const vec_t& locals)
    {
        states.push_back(std::make_unique<BState>(shared, locals.begin(), locals.end(), false));
        return states.back().get();
    }
};

// The sizes are static members shared by all states, so each test sets them before it makes its
// first state and does not inherit those of the test before.
void set_sizes(std::size_t S, std::size_t L)
{
    BState::S = S;
    BState::L = L;
}

// The result is ordered by address, so two such sets are equal only if they hold the very same
// objects, not merely states of equal content.
std::set<bstate_t> contents(const vec_antichain_t& v, unsigned shared)
{
    const auto& M = v.M_cref(shared);
    return {M.begin(), M.end()};
}
} // namespace

// Walks through the outcomes of an insertion that keeps minimal states. One state is below another
// if its threads are contained in the other's, counted with multiplicity: {0} is below {0, 1},
// which is below {0, 0, 1}. The result gives the new state's relation to the stored ones, the
// pointer if it was stored or null if not, and the stored states that decided the matter.
TEST(Antichain, InsertionCases)
{
    set_sizes(1, 4);
    pool_t p;
    antichain_t a;
    // Empty store: the new state is incomparable and gets a node.
    bstate_t s01 = p.make(0, {0, 1});
    auto r = a.case_insert(s01);
    EXPECT_EQ(r.rel, neq_nge_nle);
    EXPECT_EQ(r.state, s01);
    EXPECT_TRUE(r.affected.empty());
    EXPECT_EQ(a.G.nodes.size(), 1u);

    // Equal content: eq with the stored pointer, nothing changes.
    r = a.case_insert(p.make(0, {0, 1}));
    EXPECT_EQ(r.rel, eq);
    EXPECT_EQ(r.state, nullptr);
    EXPECT_EQ(r.affected, bstate_ptr_set_t{s01});

    // Above a stored state: rejected.
    r = a.case_insert(p.make(0, {0, 0, 1}));
    EXPECT_EQ(r.rel, neq_ge);
    EXPECT_EQ(r.state, nullptr);
    EXPECT_EQ(r.affected, bstate_ptr_set_t{s01});
    EXPECT_EQ(a.M.size(), 1u);

    // Below a stored state: evicts it.
    bstate_t s0 = p.make(0, {0});
    r = a.case_insert(s0);
    EXPECT_EQ(r.rel, neq_le);
    EXPECT_EQ(r.state, s0);
    EXPECT_EQ(r.affected, bstate_ptr_set_t{s01});
    EXPECT_EQ(a.M.size(), 1u);
    EXPECT_TRUE(a.manages(s0));
    // The store gave the state up but the pool still owns it, so it may still be asked about.
    EXPECT_FALSE(a.manages(s01));
    EXPECT_EQ(check_antichain(a, store_policy_t::minimal), "");
}

// The graph has one node per support, the set of distinct local states. {1, 1, 2} and {1, 2, 2}
// both have support {1, 2}, yet the first has more threads in 1 and the second more in 2, so
// neither contains the other and both stay.
TEST(Antichain, StatesOfOneSupportShareANode)
{
    set_sizes(1, 4);
    pool_t p;
    antichain_t a;
    bstate_t x = p.make(0, {1, 1, 2});
    bstate_t y = p.make(0, {1, 2, 2});
    EXPECT_EQ(a.case_insert(x).rel, neq_nge_nle);
    EXPECT_EQ(a.case_insert(y).rel, neq_nge_nle);
    EXPECT_EQ(a.G.nodes.size(), 1u);
    EXPECT_EQ(a.M.size(), 2u);
    EXPECT_EQ(check_antichain(a, store_policy_t::minimal), "");
    // Erasing one of two states of a node keeps the node.
    a.erase(x);
    EXPECT_EQ(a.G.nodes.size(), 1u);
    // The last state of a support takes its node with it.
    a.erase(y);
    EXPECT_TRUE(a.G.nodes.empty());
    EXPECT_EQ(check_antichain(a, store_policy_t::minimal), "");
}

TEST(Antichain, QueriesReachSubsetAndSupersetSupports)
{
    set_sizes(1, 4);
    pool_t p;
    antichain_t a;
    bstate_t s02 = p.make(0, {0, 2});
    bstate_t s13 = p.make(0, {1, 3, 3});
    bstate_t s0123 = p.make(0, {0, 1, 2, 3, 3});
    // This insertion leaves it to the caller to know that nothing stored is comparable; {0, 2} and
    // {1, 3, 3} have no local state in common.
    a.insert_incomparable(s02);
    a.insert_incomparable(s13);
    // For each query, below lists the stored states contained in it and above those that contain
    // it. An equal state is in both, which is why {0, 2} gives eq. {1, 3} lies under {1, 3, 3}
    // although the supports are the same, so the thread counts must be compared as well.
    const struct {
        vec_t query;
        bstate_ptr_set_t below, above;
        po_rel_t rel;
    } cases[] = {
        // No node of support {0,1,2}: still finds the stored {0,2}.
        {{0, 1, 2}, {s02}, {}, neq_ge},
        {{0, 2}, {s02}, {s02}, eq},
        {{0, 0, 2}, {s02}, {}, neq_ge},
        {{2}, {}, {s02}, neq_le},
        {{1, 3}, {}, {s13}, neq_le},
        {{1, 3, 3, 3}, {s13}, {}, neq_ge},
        {{0, 1}, {}, {}, neq_nge_nle},
        {{}, {}, {s02, s13}, neq_le},
    };
    // The queries are never inserted, so the rows do not influence each other. The pointer
    // difference is the row number, for the failure message.
    for (const auto& c : cases) {
        bstate_t q = p.make(0, c.query);
        EXPECT_EQ(a.LGE(q, antichain_t::less_eq), c.below) << (&c - cases);
        EXPECT_EQ(a.LGE(q, antichain_t::greater_eq), c.above) << (&c - cases);
        EXPECT_EQ(a.relation(q), c.rel) << (&c - cases);
    }
    // Maximal policy: {0,1,2,3,3} swallows both.
    auto r = a.max_case_insert(s0123);
    // With maximal states kept, the meaning of the relations turns round: neq_ge now goes with a
    // successful insertion that evicts, and neq_le with a rejection, as for {3} below.
    EXPECT_EQ(r.rel, neq_ge);
    EXPECT_EQ(r.affected, (bstate_ptr_set_t{s02, s13}));
    EXPECT_EQ(a.M.size(), 1u);
    EXPECT_EQ(a.max_case_insert(p.make(0, {3})).rel, neq_le);
    EXPECT_EQ(check_antichain(a, store_policy_t::maximal), "");
}

TEST(Antichain, StateWithoutThreadsIsBelowEverything)
{
    set_sizes(1, 3);
    pool_t p;
    antichain_t a;
    bstate_t none = p.make(0, {});
    a.insert_incomparable(none);
    for (const vec_t& q : {vec_t{}, vec_t{0}, vec_t{1, 2, 2}})
        EXPECT_EQ(a.LGE(p.make(0, q), antichain_t::less_eq), bstate_ptr_set_t{none});
    // The empty multiset is contained in every other, so once it is stored a minimal store rejects
    // all further states of the same shared state.
    EXPECT_EQ(a.case_insert(p.make(0, {1})).rel, neq_ge);
    EXPECT_EQ(check_antichain(a, store_policy_t::minimal), "");
}

TEST(Antichain, ClearMoveAndCopyOfEmpty)
{
    set_sizes(1, 3);
    pool_t p;
    antichain_t a;
    a.insert_incomparable(p.make(0, {0}));
    a.insert_incomparable(p.make(0, {1, 2}));
    antichain_t b(std::move(a));
    EXPECT_EQ(b.M.size(), 2u);
    EXPECT_EQ(b.G.nodes.size(), 2u);
    EXPECT_EQ(check_antichain(b, store_policy_t::minimal), "");
    // A moved-from store must be a proper empty store whose graph is still intact, not just one
    // without states; the check and the insertion below depend on that.
    EXPECT_TRUE(a.M.empty());
    EXPECT_FALSE(a.owns_states);
    EXPECT_EQ(check_antichain(a, store_policy_t::minimal), "");
    // The moved-from store is usable.
    a.insert_incomparable(p.make(0, {2}));
    EXPECT_EQ(check_antichain(a, store_policy_t::minimal), "");

    b.clear();
    EXPECT_TRUE(b.M.empty());
    EXPECT_TRUE(b.G.nodes.empty());
    // With no nodes left between them, the bottom of the graph must again link straight to the
    // top.
    EXPECT_EQ(b.G.bot->links->upper.count(b.G.top.get()), 1u);
    EXPECT_EQ(check_antichain(b, store_policy_t::minimal), "");

    antichain_t c;
    // Assignment works here because b has just been cleared; copying from a store with nodes trips
    // an assertion, as the death test shows.
    c = b;
    EXPECT_TRUE(c.M.empty());
    EXPECT_EQ(check_antichain(c, store_policy_t::minimal), "");
}

#ifndef NDEBUG
TEST(AntichainDeathTest, FailedPreconditionsAbort)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    set_sizes(2, 3);
    pool_t p;
    antichain_t a;
    a.insert_incomparable(p.make(0, {0}));
    // The pattern is a regular expression matched against the text of the failed assertion, hence
    // the escaped parentheses. No node has support {1}, so the lookup fails. The statement runs in
    // a child process, so the store in this one still holds {0} for the copy below.
    EXPECT_DEATH(a.erase(p.make(0, {1})), "f != G.nodes.end\\(\\)");
    // Shared state 7 is out of range, as only 0 and 1 exist.
    EXPECT_DEATH(a.max_case_insert(p.make(7, {0})), "s->consistent\\(\\)");
    antichain_t b;
    EXPECT_DEATH(b = a, "rhs.nodes.empty\\(\\)");
}
#endif

TEST(VecAntichain, UntouchedSharedStatesAnswerEmptyWithoutBeingCreated)
{
    set_sizes(3, 3);
    pool_t p;
    vec_antichain_t v;
    bstate_t q = p.make(2, {0, 1});
    EXPECT_EQ(v.relation(q), neq_nge_nle);
    EXPECT_TRUE(v.LGE(q, antichain_t::less_eq).empty());
    EXPECT_TRUE(v.LGE(q, antichain_t::greater_eq).empty());
    EXPECT_FALSE(v.manages(q));
    EXPECT_TRUE(v.M_cref(2).empty());
    // The null result shows that none of the queries above created a store for shared state 2 on
    // the way.
    EXPECT_EQ(v.find(2), nullptr);
    // States of one shared state never meet those of another.
    v.case_insert(p.make(1, {0}));
    EXPECT_EQ(v.find(2), nullptr);
    EXPECT_NE(v.find(1), nullptr);
    // The stored state has shared state 1 and one thread in 0. {0, 0} contains that thread, but it
    // counts as above only when the shared state matches too, as in the next check.
    EXPECT_EQ(v.relation(p.make(2, {0, 0})), neq_nge_nle);
    EXPECT_EQ(v.relation(p.make(1, {0, 0})), neq_ge);
    EXPECT_EQ(v.size(), 1u);
    EXPECT_EQ(v.graph_size(), 1u);
    vec_antichain_t w(std::move(v));
    EXPECT_EQ(w.size(), 1u);
    EXPECT_EQ(v.size(), 0u);
    EXPECT_EQ(v.graph_size(), 0u);
    EXPECT_EQ(check_vec_antichain(w, store_policy_t::minimal), "");
    EXPECT_EQ(check_vec_antichain(v, store_policy_t::minimal), "");
    w.clear();
    EXPECT_EQ(w.size(), 0u);
    EXPECT_EQ(w.graph_size(), 0u);
    EXPECT_EQ(check_vec_antichain(w, store_policy_t::minimal), "");
    // Both the moved-from and the cleared store must go on answering as empty ones. Asking for
    // shared state 1, which was in use before the move, must not bring anything back.
    EXPECT_EQ(v.relation(p.make(1, {0})), neq_nge_nle);
    EXPECT_EQ(v.size(), 0u);
    EXPECT_EQ(v.graph_size(), 0u);
    EXPECT_EQ(check_vec_antichain(v, store_policy_t::minimal), "");
}

// An owning store deletes what it still holds when it goes; what it hands
// back is the caller's (the sanitizer builds see leaks and double frees).
TEST(VecAntichain, OwningStoreHandsBackEvictedStates)
{
    set_sizes(2, 3);
    vec_antichain_t v(true);
    // These states are allocated directly and not by the pool, which would delete them a second
    // time.
    bstate_t big = new BState("0|1,2", false);
    bstate_t other = new BState("1|0", false);
    EXPECT_EQ(v.case_insert(big).rel, neq_nge_nle);
    EXPECT_EQ(v.case_insert(other).rel, neq_nge_nle);
    bstate_t small = new BState("0|2", false);
    const auto r = v.case_insert(small);
    // {2} is contained in {1, 2}, so big is evicted. This has to be a fatal check: deleting big
    // below is right only if the store has really handed it back.
    ASSERT_EQ(r.affected, bstate_ptr_set_t{big});
    delete big;
    bstate_t rejected = new BState("0|2,2", false);
    // A rejected state never becomes the store's, so the caller still has to delete it.
    EXPECT_EQ(v.case_insert(rejected).state, nullptr);
    delete rejected;
    // Erasing ends the store's ownership without deleting, so the delete comes after it. small is
    // not deleted here because the store still holds it.
    v.erase(other);
    delete other;
    EXPECT_EQ(v.size(), 1u);
    EXPECT_TRUE(v.manages(small));
}

TEST(StoreChecks, AntichainCheckerSeesBrokenStores)
{
    set_sizes(1, 3);
    pool_t p;
    antichain_t a;
    bstate_t x = p.make(0, {0, 1});
    bstate_t y = p.make(0, {0, 1, 1});
    a.insert_incomparable(x);
    ASSERT_EQ(check_antichain(a, store_policy_t::minimal), "");
    // Two comparable states pass only without a policy.
    a.insert_incomparable(y);
    // y contains x, so inserting it as incomparable broke the caller's promise. The structure is
    // still sound, since both states are stored and hang in the node of support {0, 1}; only the
    // checks for a policy object.
    EXPECT_EQ(check_antichain(a, store_policy_t::any), "");
    EXPECT_NE(check_antichain(a, store_policy_t::minimal), "");
    EXPECT_NE(check_antichain(a, store_policy_t::maximal), "");
    // A state stored but hung nowhere.
    a.G.nodes.begin()->links->elems.erase(y);
    EXPECT_NE(check_antichain(a, store_policy_t::any), "");
    // Puts the store in order again, so that the next check sees the second kind of damage alone.
    a.G.nodes.begin()->links->elems.insert(y);
    // A state hung but not stored.
    a.M.erase(y);
    EXPECT_NE(check_antichain(a, store_policy_t::any), "");
}

namespace
{
// The brute-force twin: one plain list of states per shared state.
struct naive_t {
    // Indexed by shared state. The lists hold the same pointers as the store under test, so
    // results can be compared directly.
    std::vector<std::vector<bstate_t>> M;
    explicit naive_t(std::size_t S) : M(S) {}

    // Returns the stored states below s for less_eq and those above it otherwise. A state equal to
    // s is in both results.
    bstate_ptr_set_t lge(bstate_t s, antichain_t::order_t order) const
    {
        bstate_ptr_set_t r;
        for (bstate_t t : M[s->shared])
            if (order == antichain_t::less_eq ? t->local <= s->local : s->local <= t->local)
                r.insert(t);
        return r;
    }
    bstate_t equal(bstate_t s) const
    {
        for (bstate_t t : M[s->shared])
            if (*t == *s)
                return t;
        return nullptr;
    }
    // Equality must be tested first, because an equal state would also pass the next test. The
    // order of the other two does not matter: if one stored state were below s and another above
    // it, those two would be comparable, which the insertion policy rules out.
    po_rel_t relation(bstate_t s) const
    {
        if (equal(s))
            return eq;
        if (!lge(s, antichain_t::less_eq).empty())
            return neq_ge;
        if (!lge(s, antichain_t::greater_eq).empty())
            return neq_le;
        return neq_nge_nle;
    }
    // The search compares pointers, so s must be the stored object itself and not an equal copy;
    // if it is not found, the erase is undefined.
    void erase(bstate_t s)
    {
        auto& l = M[s->shared];
        l.erase(std::find(l.begin(), l.end(), s));
    }
    // Insertion under a policy: reject when something is on the wrong side,
    // evict what is on the other.
    antichain_t::insert_t insert(bstate_t s, bool minimal)
    {
        if (bstate_t e = equal(s))
            return {eq, nullptr, {e}};
        // Equal states are dealt with above, so whatever is found here is strictly on the wrong
        // side.
        const auto wrong = lge(s, minimal ? antichain_t::less_eq : antichain_t::greater_eq);
        if (!wrong.empty())
            return {minimal ? neq_ge : neq_le, nullptr, wrong};
        // The set is a copy, so the loop can erase from the list without disturbing what it walks
        // over. Example with minimal: if {0, 1} is stored and {0} arrives, {0, 1} is evicted and
        // the result is neq_le with {0} as the stored state.
        const auto evicted = lge(s, minimal ? antichain_t::greater_eq : antichain_t::less_eq);
        for (bstate_t e : evicted)
            erase(e);
        M[s->shared].push_back(s);
        return {evicted.empty() ? neq_nge_nle : (minimal ? neq_le : neq_ge), s, evicted};
    }
    std::size_t size() const
    {
        std::size_t n = 0;
        for (const auto& l : M)
            n += l.size();
        return n;
    }
    // The number of graph nodes to expect: one per distinct pair of shared state and support,
    // however many states hang in it.
    std::size_t supports() const
    {
        std::set<std::pair<unsigned, vec_t>> distinct;
        for (const auto& l : M)
            for (bstate_t t : l)
                distinct.insert({t->shared, antichain_t::decompose(t).vec});
        return distinct.size();
    }
};

// The sizes are kept small so that random states are often equal or comparable. With 3 local
// states and at most 4 threads there are just 35 different multisets per shared state.
struct random_run_t {
    unsigned S, L, max_threads, seed;
    bool minimal;
};

bstate_t random_state(std::mt19937& rng, const random_run_t& run, pool_t& pool)
{
    // The remainder can be 0, so states without threads occur as well.
    vec_t locals(rng() % (run.max_threads + 1));
    for (unsigned& l : locals)
        l = rng() % run.L;
    std::sort(locals.begin(), locals.end());
    return pool.make(rng() % run.S, locals);
}

void expect_same_insert(const antichain_t::insert_t& got, const antichain_t::insert_t& want)
{
    EXPECT_EQ(got.rel, want.rel);
    EXPECT_EQ(got.state, want.state);
    EXPECT_EQ(got.affected, want.affected);
}

// One long random run; the pool keeps every state alive, so a mismatch
// cannot turn into a use after free.
void random_run(const random_run_t& run)
{
    set_sizes(run.S, run.L);
    std::mt19937 rng(run.seed);
    pool_t pool;
    vec_antichain_t v;
    naive_t naive(run.S);
    const store_policy_t policy = run.minimal ? store_policy_t::minimal : store_policy_t::maximal;
    for (unsigned step = 0; step < 1500; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        // Of ten values, 0 to 3 insert, 4 and 5 erase, 6 and 7 insert with the relation already
        // known, and 8 and 9 only query.
        const unsigned op = rng() % 10;
        if (op < 4) {
            bstate_t s = random_state(rng, run, pool);
            const auto want = naive.insert(s, run.minimal);
            // One value in four of the inserting ones takes the short form, which returns just the
            // pointer and whether it was stored.
            if (op == 0) {
                const auto got = run.minimal ? v.insert(s) : v.max_insert(s);
                EXPECT_EQ(got.first, want.state);
                EXPECT_EQ(got.second, want.state != nullptr);
            } else {
                expect_same_insert(run.minimal ? v.case_insert(s) : v.max_case_insert(s), want);
            }
        } else if (op < 6) {
            const auto& l = naive.M[rng() % run.S];
            if (!l.empty()) {
                // Picks a pointer that is stored, as both erase functions require, and copies it
                // out before the list changes.
                bstate_t s = l[rng() % l.size()];
                v.erase(s);
                naive.erase(s);
            }
        } else if (op < 8) {
            // Insertions that rely on the caller's knowledge of the relation.
            bstate_t s = random_state(rng, run, pool);
            // The relation comes from the naive list, so the store's own answer cannot hide a
            // mistake. Relations that fit neither insertion below leave both sides as they are.
            const po_rel_t rel = naive.relation(s);
            if (rel == neq_nge_nle) {
                v.insert_incomparable(s);
                naive.insert(s, run.minimal);
            } else if (rel == neq_le && run.minimal) {
                const auto want = naive.insert(s, true);
                EXPECT_EQ(v.insert_neq_le(s), want.affected);
            }
        } else {
            bstate_t q = random_state(rng, run, pool);
            EXPECT_EQ(v.relation(q), naive.relation(q));
            EXPECT_EQ(v.manages(q), naive.equal(q) != nullptr);
        }
        // Queries of a fresh random state in both orders.
        bstate_t q = random_state(rng, run, pool);
        EXPECT_EQ(v.LGE(q, antichain_t::less_eq), naive.lge(q, antichain_t::less_eq));
        EXPECT_EQ(v.LGE(q, antichain_t::greater_eq), naive.lge(q, antichain_t::greater_eq));
        for (unsigned i = 0; i < run.S; ++i)
            ASSERT_EQ(contents(v, i), std::set<bstate_t>(naive.M[i].begin(), naive.M[i].end()));
        ASSERT_EQ(v.size(), naive.size());
        // Catches nodes that outlive their last state and supports that were given two nodes,
        // neither of which the state counts would show.
        ASSERT_EQ(v.graph_size(), naive.supports());
        const std::string problem = check_vec_antichain(v, policy);
        ASSERT_EQ(problem, "");
    }
}
} // namespace

TEST(VecAntichain, RandomSequencesMatchANaiveList)
{
    // The fields are shared states, local states, most threads, seed and whether minimal states
    // are kept. The last two rows allow only 2 threads, which leaves 15 multisets, so equal states
    // come up far more often.
    const random_run_t runs[] = {
        {1, 3, 4, 11, true},  {1, 4, 4, 12, true},  {2, 3, 3, 13, true},  {2, 4, 4, 14, true},
        {1, 3, 4, 21, false}, {1, 4, 4, 22, false}, {2, 3, 3, 23, false}, {2, 4, 4, 24, false},
        {1, 4, 2, 31, true},  {1, 4, 2, 32, false},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE("S " + std::to_string(run.S) + " L " + std::to_string(run.L) + " threads " +
                     std::to_string(run.max_threads) + " seed " + std::to_string(run.seed));
        random_run(run);
        // A fatal assertion leaves only random_run, so the loop has to stop by itself.
        if (HasFatalFailure())
            return;
    }
}

// Blocking graph, search tree and pruning operations of the backward
// search, on small hand-built graphs of states.
#include "backward/bw_stores.h"
#include "backward/prune.h"
#include "backward/sources.h"
#include "backward/tree.h"
#include "core/bstate.h"
#include "core/complement.h"
#include "core/types.h"
#include "run/keyprio.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// These tests build the graphs by hand and call the operations without any stores, so the fixture
// itself owns the states and sets the dimensions they are parsed against.
class TreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BState::S = 2;
        BState::L = 4;
    }
    void TearDown() override
    {
        for (BState* s : owned)
            delete s;
    }
    // A full state the fixture deletes at the end.
    BState* make(const char* text)
    {
        owned.push_back(new BState(text, true));
        return owned.back();
    }
    // A root of its own tree.
    BState* root(const char* text)
    {
        BState* r = make(text);
        r->nb->src = r;
        r->nb->is_source = true;
        return r;
    }
    // Blocking edges are kept at both ends. Setting one end alone would give the operations a
    // graph that contradicts itself.
    static void link_blocking(bstate_t lower, bstate_t upper)
    {
        lower->bl->blocks.insert(upper);
        upper->bl->blocked_by.insert(lower);
    }
    // The field pre of a parent holds its children and suc of a child holds its parents: the tree
    // grows towards predecessors, so the way back to a root follows suc.
    static void link_tree(bstate_t parent, bstate_t child)
    {
        parent->nb->pre.insert(child);
        child->nb->suc.insert(parent);
    }
    std::vector<BState*> owned;
};

typedef BState::ptr_set_t ptrs;

TEST_F(TreeTest, EnqueueBelowNothingBlocksOnTheSmallerState)
{
    BState *a = make("0|1"), *x = make("0|1,2");
    // The second set holds the states above x. With none there, nothing awake is waiting above it
    // and the result is false.
    EXPECT_FALSE(enqueue(bstate_ptr_set_t{a}, {}, x));
    EXPECT_EQ(a->bl->blocks, ptrs{x});
    EXPECT_EQ(x->bl->blocked_by, ptrs{a});
    EXPECT_TRUE(x->bl->blocks.empty());
}

TEST_F(TreeTest, EnqueueBetweenTwoStatesReplacesTheirEdge)
{
    for (bool sleeping : {false, true}) {
        BState *a = make("0|1"), *x = make("0|1,2"), *c = make("0|1,2,3");
        c->nb->sleeping = sleeping;
        link_blocking(a, c);
        // The result tells whether x now blocks a state that is awake, so a sleeping c gives
        // false. The edges are changed in the same way in both rounds.
        EXPECT_EQ(enqueue(a, bstate_ptr_set_t{c}, x), !sleeping);
        EXPECT_EQ(a->bl->blocks, ptrs{x});
        EXPECT_EQ(x->bl->blocked_by, ptrs{a});
        EXPECT_EQ(x->bl->blocks, ptrs{c});
        EXPECT_EQ(c->bl->blocked_by, ptrs{x});
    }
}

TEST_F(TreeTest, EnqueueWalksToTheClosestNeighbours)
{
    // a -> b -> d, and x fits between b and d.
    BState *a = make("0|1"), *b = make("0|1,1"), *d = make("0|1,1,2,3"), *x = make("0|1,1,2");
    link_blocking(a, b);
    link_blocking(b, d);
    // Only the far ends a and d are passed in. From a the walk has to go up to b, since 0|1,1
    // still lies below x, and the edge from a to b stays as it was.
    enqueue(bstate_ptr_set_t{a}, bstate_ptr_set_t{d}, x);
    EXPECT_EQ(x->bl->blocked_by, ptrs{b});
    EXPECT_EQ(x->bl->blocks, ptrs{d});
    EXPECT_EQ(b->bl->blocks, ptrs{x});
    EXPECT_EQ(a->bl->blocks, ptrs{b});
}

TEST_F(TreeTest, DequeueOfAChainRestoresTheEdge)
{
    BState *a = make("0|1"), *x = make("0|1,2"), *c = make("0|1,2,3");
    link_blocking(a, x);
    link_blocking(x, c);
    // With x gone there is no other path from a to c, so the two must be joined directly or c
    // would lose its only blocker.
    dequeue(x);
    EXPECT_EQ(a->bl->blocks, ptrs{c});
    EXPECT_EQ(c->bl->blocked_by, ptrs{a});
    EXPECT_TRUE(x->bl->blocks.empty() && x->bl->blocked_by.empty());
}

TEST_F(TreeTest, DequeueOfADiamondAddsNoShortcut)
{
    // a reaches c through y too, and y is incomparable with x.
    BState *a = make("0|1"), *x = make("0|1,2"), *y = make("0|1,3"), *c = make("0|1,2,3");
    link_blocking(a, x);
    link_blocking(x, c);
    link_blocking(a, y);
    link_blocking(y, c);
    // Here a still reaches c through y. An extra edge from a to c would skip y, and edges are
    // meant to join closest neighbours only.
    dequeue(x);
    EXPECT_EQ(a->bl->blocks, ptrs{y});
    EXPECT_EQ(c->bl->blocked_by, ptrs{y});
    EXPECT_TRUE(x->bl->blocks.empty() && x->bl->blocked_by.empty());
}

TEST_F(TreeTest, SourcesReturnsEveryRootAboveAndRecordsTheRest)
{
    // r1 <- a <- b -> r2, and a second path b -> a2 -> r1.
    BState *r1 = root("0|1"), *r2 = root("1|1"), *a = make("0|2"), *a2 = make("0|3"), *b = make("0|2,3");
    // The src of b names r1 alone, although b hangs below r2 too. The search for roots therefore
    // has to follow the suc links instead of trusting src.
    a->nb->src = a2->nb->src = b->nb->src = r1;
    link_tree(r1, a);
    link_tree(r1, a2);
    link_tree(a, b);
    link_tree(a2, b);
    link_tree(r2, b);
    vec_antichain_t D(false);
    EXPECT_EQ(sources(b, D), (bstate_ptr_set_t{r1, r2}));
    EXPECT_EQ(D.size(), 1u); // b, which lies above a and a2
    EXPECT_TRUE(D.manages(b));
    // A root yields just itself and is not recorded, so D keeps its single entry.
    EXPECT_EQ(sources(r2, D), bstate_ptr_set_t{r2});
    EXPECT_EQ(D.size(), 1u);
}

TEST_F(TreeTest, CapturingALeafOnlyMakesItItsOwnRoot)
{
    BState *o = root("0|1"), *r = make("0|1,2");
    r->nb->src = o;
    link_tree(o, r);
    o->us = new vec_antichain_t(false);
    o->us->insert(o);
    o->us->insert_incomparable(r);
    // The state is marked as a source and given an empty upper set before the capture, while its
    // src still names the old root.
    r->nb->is_source = true;
    r->us = new vec_antichain_t(false);
    local_capture(r);
    EXPECT_EQ(r->nb->src, r);
    EXPECT_TRUE(holds(*r->us, r));
    EXPECT_EQ(r->us->size(), 1u);
    EXPECT_TRUE(holds(*o->us, r)); // the old root's upper set keeps it
    EXPECT_EQ(o->nb->pre, ptrs{r});
}

TEST_F(TreeTest, CaptureTakesTheSubtreeButNotStatesOfOtherTrees)
{
    BState *o = root("0|1"), *other = root("1|1"), *r = make("0|2"), *c = make("0|1,3"), *d = make("1|1,2");
    r->nb->src = c->nb->src = o;
    // In the graph d is a child of r, but it belongs to the other tree. Ownership follows src, not
    // reachability.
    d->nb->src = other;
    link_tree(o, r);
    link_tree(r, c);
    link_tree(r, d);
    o->us = new vec_antichain_t(false);
    for (bstate_t s : {bstate_t(o), bstate_t(r), bstate_t(c), bstate_t(d)})
        o->us->insert_incomparable(s);
    r->nb->is_source = true;
    r->us = new vec_antichain_t(false);
    // The walk from r moves c: its src changes to r, and it goes from the old root's upper set to
    // the new one. It leaves d with its own root.
    local_capture(r);
    EXPECT_EQ(c->nb->src, r);
    EXPECT_EQ(d->nb->src, other);
    EXPECT_TRUE(holds(*r->us, c));
    EXPECT_FALSE(holds(*o->us, c));
    EXPECT_FALSE(holds(*r->us, d));
}

// Sets the state-space dimensions before any store is built.
struct dims_t {
    dims_t()
    {
        BState::S = 2;
        BState::L = 4;
        silence(bout);
    }
};

// Stores for pruning with states the stores own (released by the stores).
class PruneTest : public ::testing::Test
{
protected:
    PruneTest() : C(0, 2, 4), st(pending_t::small_first, &C) {}

    // A null src makes the state a root of its own tree. The status decides the store: both
    // blocked kinds go to N, the others to M, and pending ones are queued in W too, so a test
    // starts with stores that match the status.
    bstate_t stored(const char* text, BState::status_t status, bstate_t src)
    {
        auto* s = new BState(text, true);
        s->nb->src = src ? src : s;
        s->nb->is_source = !src;
        s->nb->status = status;
        if (status == BState::blocked || status == BState::processed_blocked)
            st.N.insert(s);
        else
            st.M.insert_incomparable(s);
        if (status == BState::pending)
            st.W.push(keyprio_pair(s));
        return s;
    }
    static void link_tree(bstate_t parent, bstate_t child)
    {
        parent->nb->pre.insert(child);
        child->nb->suc.insert(parent);
    }
    // Members are constructed in this order, which matters: the dimensions must be set before C
    // and the stores exist, and st keeps working with the address of C.
    dims_t dims;
    complement_vec_t C;
    bw_stores_t st;
};

TEST_F(PruneTest, PruningATreeWithAStateOfTwoParentsDeletesEachStateOnce)
{
    // z -> {s1, s2}, s2 -> {c, d}, d -> s1, s1 -> c: s1 and c have two
    // parents in the tree, so the walk meets them twice.
    const bstate_t z = stored("0|0", BState::processed, nullptr);
    const bstate_t s1 = stored("0|1", BState::processed, z), s2 = stored("0|2", BState::processed, z);
    const bstate_t c = stored("0|3", BState::processed, z), d = stored("1|0", BState::processed, z);
    link_tree(z, s1);
    link_tree(z, s2);
    link_tree(s2, c);
    link_tree(s2, d);
    link_tree(d, s1);
    link_tree(s1, c);
    // The count is five, one for each state, although s1 and c are each reached along two paths.
    // Counting or deleting on each visit would free them twice. The pointers above are no longer
    // valid after this call.
    EXPECT_EQ(prune(z, st), 5u);
    EXPECT_EQ(st.M.size(), 0u);
    EXPECT_TRUE(st.W.empty());
}

TEST_F(PruneTest, AStateSharedWithAnotherTreeSurvivesAndIsExpandedAgain)
{
    const bstate_t z = stored("0|0", BState::processed, nullptr), other = stored("1|0", BState::processed, nullptr);
    const bstate_t shared = stored("0|1", BState::processed, z);
    link_tree(z, shared);
    link_tree(other, shared);
    // Only z is counted. The shared state still has a parent in the other tree, so it takes that
    // root as its src and goes back to waiting, to be expanded on that tree's behalf.
    EXPECT_EQ(prune(z, st), 1u);
    EXPECT_TRUE(holds(st.M, shared));
    EXPECT_EQ(shared->nb->src, other);
    EXPECT_EQ(shared->nb->status, BState::pending);
    EXPECT_TRUE(st.W.contains(keyprio_pair(shared)));
}

TEST_F(PruneTest, StatesKnownCoverableStayAliveUntilTheEnd)
{
    const bstate_t z = stored("0|0", BState::processed, nullptr);
    const bstate_t a = stored("0|1", BState::processed, z);
    link_tree(z, a);
    // D now refers to a, so freeing it during the prune would leave a dangling pointer there. It
    // leaves M but moves to retired, and the returned count is 1 for this tree of two.
    st.D.max_insert(a);
    EXPECT_EQ(prune(z, st), 1u);
    EXPECT_FALSE(holds(st.M, a));
    EXPECT_EQ(st.retired.count(a), 1u);
}

TEST_F(PruneTest, WakeUpReleasesStatesWithoutAnotherBlocker)
{
    for (bool sleeping : {false, true}) {
        const bstate_t s = stored("0|1", BState::processed, nullptr);
        const bstate_t u = stored("0|1,2", BState::blocked, nullptr), v = stored("0|1,1", BState::blocked, nullptr);
        const bstate_t w = stored("0|0", BState::processed, nullptr);
        u->nb->sleeping = sleeping;
        for (bstate_t blocked : {u, v}) {
            s->bl->blocks.insert(blocked);
            blocked->bl->blocked_by.insert(s);
        }
        w->bl->blocks.insert(v); // v keeps a blocker
        v->bl->blocked_by.insert(w);
        // The blocker is taken out of M before the call, so the stores no longer release it and
        // the test deletes it at the end of the round.
        st.M.erase(s);
        wake_up(s, st.M, st.N, st.O, st.W);
        EXPECT_TRUE(holds(st.M, u));
        EXPECT_EQ(st.N.count(u), 0u);
        EXPECT_EQ(u->nb->status, BState::pending);
        // A released state becomes pending and enters M either way, but a sleeping one is not
        // queued in W.
        EXPECT_EQ(st.W.contains(keyprio_pair(u)), !sleeping);
        EXPECT_EQ(st.N.count(v), 1u);
        EXPECT_EQ(v->nb->status, BState::blocked);
        // Empties the stores so that the second round can insert the same states again.
        st.release_all();
        delete s;
    }
}

TEST_F(PruneTest, CleanUpOfASleepingPendingStateOnlyLeavesM)
{
    const bstate_t s = stored("0|1", BState::processed, nullptr);
    // The status is changed by hand after storing, because storing the state as pending would have
    // queued it in W, where a sleeping state does not belong.
    s->nb->status = BState::pending;
    s->nb->sleeping = true;
    // An unrelated deferred state, there to show that cleaning up s leaves W_deferred alone.
    const bstate_t other = stored("0|2", BState::pending, nullptr);
    st.W_deferred.insert(other);
    global_clean_up(s, st.M, st.N, st.O, st.W, st.W_deferred);
    EXPECT_FALSE(holds(st.M, s));
    EXPECT_EQ(st.W_deferred.size(), 1u);
    st.W_deferred.clear();
    delete s;
}

TEST_F(PruneTest, DeferringARootDropsItsUpperSetUntilItIsReadded)
{
    const bstate_t x = stored("0|1", BState::processed, nullptr);
    const bstate_t old = stored("1|1", BState::pending, nullptr);
    x->us = new vec_antichain_t(false);
    x->us->insert(x);
    // A new candidate that no store holds, with a marker and a relation tag, whereas old is
    // already stored. Tags are the relation plus one, so that zero can mean no tag.
    auto* fresh = new BState("0|1,2", false);
    fresh->bl = BState::new_marker();
    fresh->fl = 1 + neq_nge_nle;
    old->fl = 1 + neq_le;
    pred_list_t preds{fresh, old};
    // Deferring empties the candidate list. The stored state only loses its tag, and x turns
    // pending but waits in W_deferred instead of W.
    defer_state(x, preds, st.W_deferred);
    EXPECT_TRUE(preds.empty());
    EXPECT_EQ(x->us, nullptr);
    EXPECT_EQ(x->nb->status, BState::pending);
    EXPECT_EQ(st.W_deferred, W_deferred_t{x});
    EXPECT_EQ(old->fl, 0);
    // Moves x into W and gives it a new upper set that starts with x alone.
    readd_deferred(st.W, st.W_deferred);
    EXPECT_TRUE(st.W_deferred.empty());
    EXPECT_TRUE(st.W.contains(keyprio_pair(x)));
    ASSERT_NE(x->us, nullptr);
    EXPECT_EQ(x->us->size(), 1u);
    EXPECT_TRUE(holds(*x->us, x));
}

} // namespace

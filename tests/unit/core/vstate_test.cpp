// Covering-graph nodes: support extraction, node order, and linking and
// unlinking against an independent check of the Hasse diagram.
#include "core/antichain.h"
#include "core/store_checks.h"
#include "core/vstate.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace
{
typedef std::vector<unsigned> vec_t;
typedef antichain_t::CG_t graph_t;

// The constructor reduces the multiset to its distinct locals; the inputs in this file are sorted,
// so equal locals stand next to each other.
VState node_of(const vec_t& multiset) { return VState(multiset.begin(), multiset.end()); }

// Inserts the node first and links it second, because the neighbours store the address of the node
// inside the set. The returned pointer stays usable until that support is unlinked.
VState const* link(graph_t& g, const vec_t& support)
{
    VState const* n = &*g.nodes.insert(node_of(support)).first;
    n->enqueue(g.bot.get(), g.top.get());
    return n;
}

void unlink(graph_t& g, const vec_t& support)
{
    const auto f = g.nodes.find(node_of(support));
    ASSERT_NE(f, g.nodes.end());
    // The node must leave the graph before it is erased, or its neighbours would keep pointers to
    // a destroyed node. dequeue also empties the node's own edge sets.
    f->dequeue();
    EXPECT_TRUE(f->links->lower.empty());
    EXPECT_TRUE(f->links->upper.empty());
    g.nodes.erase(f);
}

// Gives a null pointer when the support is not in the graph.
VState const* find(const graph_t& g, const vec_t& support)
{
    const auto f = g.nodes.find(node_of(support));
    return f == g.nodes.end() ? nullptr : &*f;
}

// Copies the neighbours into an ordered set, so the tests compare edges regardless of how they are
// stored.
std::set<VState const*> upper(VState const* n) { return {n->links->upper.begin(), n->links->upper.end()}; }
std::set<VState const*> lower(VState const* n) { return {n->links->lower.begin(), n->links->lower.end()}; }
} // namespace

TEST(VState, SupportKeepsEachDistinctLocalOnce)
{
    const struct {
        vec_t multiset;
        vec_t support;
    } cases[] = {
        {{}, {}},
        {{3}, {3}},
        {{1, 1, 2}, {1, 2}},
        {{1, 2, 2}, {1, 2}},
        {{0, 0, 0, 4, 5, 5}, {0, 4, 5}},
    };
    for (const auto& c : cases) {
        const VState n = node_of(c.multiset);
        EXPECT_EQ(n.vec, c.support);
        EXPECT_EQ(n.type, VState::normal);
    }
    // Equal supports are one key, whatever the counts.
    EXPECT_TRUE(VState_eqstr()(node_of({1, 1, 2}), node_of({1, 2, 2})));
    EXPECT_EQ(VState_husher()(node_of({1, 1, 2})), VState_husher()(node_of({1, 2, 2})));
    // A support that is only a prefix of the other is a different key, so the lengths must count.
    EXPECT_FALSE(vec_eqstr({1}, {1, 2}));
}

TEST(VState, MovedFromNodeIsEmptyAndUnlinked)
{
    VState a = node_of({1, 2});
    // The move hands over the edge sets as well, which leaves the source with null links; it must
    // not be linked into a graph afterwards.
    VState b(std::move(a));
    EXPECT_EQ(b.vec, (vec_t{1, 2}));
    EXPECT_NE(b.links, nullptr);
    EXPECT_TRUE(a.vec.empty());
    EXPECT_EQ(a.links, nullptr);
}

TEST(VState, OrderAndIncomparability)
{
    const VState bot(VState::bot), top(VState::top);
    const VState e = node_of({}), a = node_of({1}), ab = node_of({1, 2}), c = node_of({3});
    // The entries are references, so the nodes above have to outlive the table. The bottom lies
    // below everything, even the empty support e, and e in turn lies below each ordinary support.
    const struct {
        const VState& x;
        const VState& y;
        bool le;
    } order[] = {
        {bot, top, true}, {top, bot, false}, {bot, e, true},  {e, bot, false}, {top, a, false},
        {a, top, true},   {top, top, true},  {bot, bot, true}, {e, a, true},    {a, ab, true},
        {ab, a, false},   {a, c, false},     {ab, ab, true},
    };
    for (const auto& o : order)
        EXPECT_EQ(o.x <= o.y, o.le) << (&o - order);
    EXPECT_TRUE(bot == VState(VState::bot));
    EXPECT_FALSE(bot == top);
    EXPECT_TRUE(ab == node_of({1, 1, 2}));

    // Two supports are incomparable when neither contains the other. Equal ones are comparable,
    // and so are {1,2,3} and {2}, while {2} and {1,3} are not.
    const struct {
        vec_t x, y;
        bool incomparable;
    } inc[] = {
        {{}, {}, false},     {{}, {1}, false},       {{1}, {2}, true},      {{1, 2}, {1}, false},
        {{1, 3}, {1, 2}, true}, {{1, 2, 3}, {2}, false}, {{0, 4}, {1, 2, 3}, true}, {{2}, {1, 3}, true},
    };
    for (const auto& i : inc) {
        EXPECT_EQ(incomparable(i.x, i.y), i.incomparable) << (&i - inc);
        EXPECT_EQ(incomparable(i.y, i.x), i.incomparable) << (&i - inc);
        // Checks the answer against its definition through subset, so the two functions cannot
        // drift apart.
        EXPECT_EQ(!i.incomparable, subset(i.x, i.y) || subset(i.y, i.x)) << (&i - inc);
    }
}

TEST(VStateGraph, LinkingIntoEmptyGraphReplacesTheSentinelEdge)
{
    graph_t g;
    VState const* bot = g.bot.get();
    VState const* top = g.top.get();
    // A new graph already has one edge, from the bottom to the top.
    EXPECT_EQ(upper(bot), std::set<VState const*>{top});
    // The new node lies between the two sentinels, so their direct edge no longer joins neighbours
    // and must go, replaced by one edge on each side of the node.
    VState const* n = link(g, {2, 5});
    EXPECT_EQ(upper(bot), std::set<VState const*>{n});
    EXPECT_EQ(lower(top), std::set<VState const*>{n});
    EXPECT_EQ(lower(n), std::set<VState const*>{bot});
    EXPECT_EQ(upper(n), std::set<VState const*>{top});
    unlink(g, {2, 5});
    EXPECT_EQ(upper(bot), std::set<VState const*>{top});
    EXPECT_EQ(lower(top), std::set<VState const*>{bot});
    EXPECT_EQ(check_covering_graph(g), "");
}

TEST(VStateGraph, UnlinkAddsNoEdgeThatIsStillImplied)
{
    graph_t g;
    link(g, {1});
    VState const* b = link(g, {2});
    VState const* ab = link(g, {1, 2});
    // The neighbours of {1} are the bottom and {1,2}. Removal may join them only if no other node
    // lies between, and here {2} does.
    unlink(g, {1});
    // {1,2} is still reached from the bottom through {2}.
    EXPECT_EQ(upper(g.bot.get()), std::set<VState const*>{b});
    EXPECT_EQ(lower(ab), std::set<VState const*>{b});
    EXPECT_EQ(check_covering_graph(g), "");
}

TEST(VStateGraph, EmptySupportSitsBetweenBottomAndTheMinimalSupports)
{
    graph_t g;
    VState const* a = link(g, {1});
    VState const* b = link(g, {2});
    link(g, {1, 2});
    // The empty support is contained in all the others, so it takes over the bottom's edges to {1}
    // and {2}. {1,2} is not its direct neighbour because those two lie between.
    VState const* e = link(g, {});
    EXPECT_EQ(upper(g.bot.get()), std::set<VState const*>{e});
    EXPECT_EQ(upper(e), (std::set<VState const*>{a, b}));
    EXPECT_EQ(check_covering_graph(g), "");
    // Removal must bring back both edges from the bottom, since nothing else connects it to {1} or
    // {2}.
    unlink(g, {});
    EXPECT_EQ(upper(g.bot.get()), (std::set<VState const*>{a, b}));
    EXPECT_EQ(check_covering_graph(g), "");
}

TEST(VStateGraph, LinkingBetweenExistingNodesDropsTheBypassedEdge)
{
    graph_t g;
    VState const* a = link(g, {1});
    VState const* abc = link(g, {1, 2, 3});
    EXPECT_EQ(upper(a), std::set<VState const*>{abc});
    // {1,2} lies strictly between the two linked nodes, so their edge has to be split into {1} to
    // {1,2} and {1,2} to {1,2,3}.
    VState const* ab = link(g, {1, 2});
    EXPECT_EQ(upper(a), std::set<VState const*>{ab});
    EXPECT_EQ(lower(abc), std::set<VState const*>{ab});
    EXPECT_EQ(check_covering_graph(g), "");
}

// Random link/unlink sequences over every support of a small universe: after
// each step the graph must be exactly the Hasse diagram of the linked nodes.
TEST(VStateGraph, RandomLinkUnlinkKeepsTheCoveringGraph)
{
    for (unsigned universe : {3u, 4u, 5u}) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
            // Seed and universe together fix the sequence, so the values printed on failure are
            // enough to repeat it.
            std::mt19937 rng(seed * 7919 + universe);
            graph_t g;
            std::set<vec_t> linked;
            // The whole graph is checked after each step, and it can hold up to 32 nodes with five
            // locals against 8 with three.
            const unsigned steps = universe == 5 ? 300 : 800;
            for (unsigned step = 0; step < steps; ++step) {
                // Each bit selects one local: in a universe of three, mask 5 gives {0,2} and mask
                // 0 the empty support. Walking the bits upwards keeps the support sorted.
                const unsigned mask = rng() % (1u << universe);
                vec_t support;
                for (unsigned l = 0; l < universe; ++l)
                    if (mask & (1u << l))
                        support.push_back(l);
                // A support drawn again is removed, so the graph both grows and shrinks and no
                // support is linked twice in a row.
                if (linked.count(support)) {
                    unlink(g, support);
                    linked.erase(support);
                } else {
                    link(g, support);
                    linked.insert(support);
                }
                ASSERT_EQ(g.nodes.size(), linked.size());
                for (const vec_t& v : linked)
                    ASSERT_NE(find(g, v), nullptr);
                const std::string problem = check_covering_graph(g);
                ASSERT_EQ(problem, "") << "universe " << universe << " seed " << seed << " step " << step;
            }
        }
    }
}

TEST(StoreChecks, CoveringGraphCheckerSeesBrokenEdges)
{
    graph_t g;
    VState const* a = link(g, {1});
    VState const* ab = link(g, {1, 2});
    // The graph must pass first, so that the failures below come from the edges broken by hand.
    ASSERT_EQ(check_covering_graph(g), "");
    // One-sided edge.
    a->links->upper.insert(g.top.get());
    EXPECT_NE(check_covering_graph(g), "");
    // Mirrored but not a covering pair.
    g.top->links->lower.insert(a);
    // Both ends now agree on the edge, but {1,2} lies between {1} and the top, so the checker has
    // to test covering and not just symmetry.
    EXPECT_NE(check_covering_graph(g), "");
    // Undoes both halves so that the next breakage is seen alone.
    a->links->upper.erase(g.top.get());
    g.top->links->lower.erase(a);
    ASSERT_EQ(check_covering_graph(g), "");
    // A missing cover edge.
    a->links->upper.erase(ab);
    // The edge is removed from both ends, which keeps the rest symmetric; only a search for absent
    // covers can notice it.
    ab->links->lower.erase(a);
    EXPECT_NE(check_covering_graph(g), "");
}

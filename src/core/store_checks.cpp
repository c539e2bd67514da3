/*
 * Recomputes what the links, indexes and counters of the backward stores should be and compares
 * them with what is there. A check returns an empty string when all agrees, or else a message
 * about the first mismatch it meets. The antichain checks go from single nodes to edges, then to
 * stored states and running totals, and the complement checks index both parts before deriving the
 * frontier. This order matters, because later steps follow pointers and rely on sizes that earlier
 * steps have established.
 */
#include "core/store_checks.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace
{
typedef std::vector<unsigned> locals_t;

std::string text(const locals_t& v)
{
    std::ostringstream os;
    os << "{";
    for (std::size_t i = 0; i < v.size(); ++i)
        os << (i ? "," : "") << v[i];
    os << "}";
    return os.str();
}

std::string text(VState const* n)
{
    if (n->type == VState::bot)
        return "bot";
    if (n->type == VState::top)
        return "top";
    return text(n->vec);
}

std::string text(BState const* s)
{
    std::ostringstream os;
    os << *s;
    return os.str();
}

// Strictness comes from comparing addresses, so it holds only among nodes of pairwise different
// content.
bool strictly_below(VState const* a, VState const* b) { return a != b && *a <= *b; }

// The distinct sub-multisets one size smaller of an ascending vector.
std::set<locals_t> children(const locals_t& v)
{
    // The set merges equal results: 1,1,2 yields 1,2 twice and 1,1 once, so two children remain. A
    // singleton yields the empty vector, which callers must expect.
    std::set<locals_t> result;
    for (std::size_t j = 0; j < v.size(); ++j) {
        locals_t c = v;
        c.erase(c.begin() + j);
        result.insert(std::move(c));
    }
    return result;
}

// The ascending vector v with one more l.
locals_t plus(const locals_t& v, unsigned l)
{
    locals_t p = v;
    p.insert(std::upper_bound(p.begin(), p.end(), l), l);
    return p;
}
} // namespace

// The index of a sentinel files exactly its normal neighbours: under their
// smallest local (all their locals when `all`), or `no_local` when empty.
static std::string check_sentinel_index(VState const* sentinel, const std::unordered_set<VState const*>& neighbours,
                                        bool all)
{
    // Tested first because the index is dereferenced below.
    if (!sentinel->links->by_local)
        return "sentinel " + text(sentinel) + " has no index";
    // Both sides are flattened to pairs of key and node, so one set comparison finds missing,
    // extra and misfiled entries alike. A neighbour with locals 2,5 is expected under 2 alone, or
    // under both 2 and 5 when `all` is set.
    std::set<std::pair<unsigned, VState const*>> expected;
    for (VState const* n : neighbours) {
        // The other sentinel may be among the neighbours and has no place in the index.
        if (n->type != VState::normal)
            continue;
        if (n->vec.empty())
            expected.insert({VState::no_local, n});
        else if (!all)
            expected.insert({n->vec.front(), n});
        else
            for (unsigned l : n->vec)
                expected.insert({l, n});
    }
    std::set<std::pair<unsigned, VState const*>> indexed;
    for (const auto& [key, bucket] : *sentinel->links->by_local) {
        // An empty bucket adds no pair, so the comparison below could not notice it.
        if (bucket.empty())
            return "sentinel " + text(sentinel) + " keeps an empty index bucket";
        for (VState const* n : bucket)
            indexed.insert({key, n});
    }
    if (indexed != expected)
        return "the index of sentinel " + text(sentinel) + " differs from its neighbours";
    return "";
}

// One node on its own: a link block, a normal node's support strictly
// ascending with neighbours both ways, a sentinel without states, and
// neighbours only among the graph's nodes (`known`).
static std::string check_node(VState const* a, const std::set<VState const*>& known)
{
    // The remaining tests here and in check_edges go through the link block, so its presence comes
    // first.
    if (!a->links)
        return "node " + text(a) + " has no link block";
    if (a->type == VState::normal) {
        // Sorted order still allows repeats; the search for equal adjacent elements rules them
        // out.
        if (!std::is_sorted(a->vec.begin(), a->vec.end()) ||
            std::adjacent_find(a->vec.begin(), a->vec.end()) != a->vec.end())
            return "node " + text(a) + " is not strictly ascending";
        // Even a node with no normal neighbours must sit between the two sentinels, so neither
        // side may be empty.
        if (a->links->lower.empty() || a->links->upper.empty())
            return "node " + text(a) + " lacks a lower or an upper neighbour";
    } else if (!a->links->elems.empty()) {
        return "sentinel " + text(a) + " holds states";
    }
    // The lookup uses the address alone and never reads through b. Once it has passed, check_edges
    // may dereference the neighbours.
    for (VState const* b : a->links->upper)
        if (!known.count(b))
            return "node " + text(a) + " has an upper neighbour outside the graph";
    for (VState const* b : a->links->lower)
        if (!known.count(b))
            return "node " + text(a) + " has a lower neighbour outside the graph";
    return "";
}

// The edges of one node: mirrored by its neighbours, and its upper edges
// exactly its covers among `all` (the nodes above it with nothing between).
static std::string check_edges(VState const* a, const std::vector<VState const*>& all)
{
    // Both directions are needed: the first loop finds upper edges without a way back, the second
    // finds lower ones.
    for (VState const* b : a->links->upper)
        if (!b->links->lower.count(a))
            return "edge " + text(a) + " -> " + text(b) + " is not mirrored";
    for (VState const* b : a->links->lower)
        if (!b->links->upper.count(a))
            return "edge " + text(b) + " -> " + text(a) + " is not mirrored";
    std::vector<VState const*> above;
    for (VState const* b : all)
        if (strictly_below(a, b))
            above.push_back(b);
    // If b lies above a and c above b, both are above a, but b stands between a and c, so only b
    // is a cover. Comparing all pairs above each node makes the whole graph check cubic in the
    // number of nodes in the worst case.
    std::set<VState const*> covers;
    for (VState const* b : above) {
        bool direct = true;
        // b is in `above` too but does not rule itself out, as strictly_below is false for a node
        // and itself.
        for (VState const* c : above)
            direct = direct && !strictly_below(c, b);
        if (direct)
            covers.insert(b);
    }
    // Inclusion is tested both ways, so that the message can name the edge that is missing or
    // superfluous.
    for (VState const* b : covers)
        if (!a->links->upper.count(b))
            return "missing cover edge " + text(a) + " -> " + text(b);
    for (VState const* b : a->links->upper)
        if (!covers.count(b))
            return "spurious edge " + text(a) + " -> " + text(b);
    return "";
}

std::string check_covering_graph(const antichain_t::CG_t& g)
{
    if (!g.bot || !g.top || g.bot->type != VState::bot || g.top->type != VState::top)
        return "sentinels missing or of the wrong kind";
    // The sentinels live outside g.nodes but take part in the order, so they are added by hand.
    std::vector<VState const*> all{g.bot.get(), g.top.get()};
    for (const VState& n : g.nodes)
        all.push_back(&n);
    const std::set<VState const*> known(all.begin(), all.end());
    // This loop must finish for all nodes before the index and edge checks, which read the
    // neighbours of a node and not just the node itself.
    for (VState const* a : all)
        if (std::string fault = check_node(a, known); !fault.empty())
            return fault;
    // The bottom sentinel files the nodes above it under their smallest local, the top sentinel
    // files those below it under each of their locals.
    const std::string bot_index = check_sentinel_index(g.bot.get(), g.bot->links->upper, false);
    if (!bot_index.empty())
        return bot_index;
    const std::string top_index = check_sentinel_index(g.top.get(), g.top->links->lower, true);
    if (!top_index.empty())
        return top_index;
    for (VState const* a : all)
        if (std::string fault = check_edges(a, all); !fault.empty())
            return fault;
    return "";
}

std::string check_antichain(const antichain_t& a, store_policy_t policy)
{
    // The loops below use the link blocks without testing them, which is sound only after the
    // graph check has passed.
    std::string graph = check_covering_graph(a.G);
    if (!graph.empty())
        return graph;
    std::size_t hung = 0;
    for (const VState& n : a.G.nodes) {
        // A node exists only as long as some state has its support, so an empty one counts as a
        // mismatch.
        if (n.links->elems.empty())
            return "node " + text(&n) + " holds no state";
        for (BState const* t : n.links->elems) {
            const VState support = antichain_t::decompose(t);
            if (!vec_eqstr(support.vec, n.vec))
                return "state " + text(t) + " hangs on node " + text(&n) + " of another support";
            // The second test compares addresses: it is not enough that the store finds an element
            // equivalent to t, it must be t itself.
            const auto f = a.M.find(t);
            if (f == a.M.end() || *f != t)
                return "state " + text(t) + " hangs on a node but is not stored";
        }
        hung += n.links->elems.size();
    }
    // The opposite direction: the loop above starts from the nodes and cannot see a stored state
    // that hangs nowhere.
    for (BState const* s : a.M) {
        const auto f = a.G.nodes.find(antichain_t::decompose(s));
        if (f == a.G.nodes.end() || !f->links->elems.count(s))
            return "stored state " + text(s) + " is not on the node of its support";
    }
    // hung counts a state once for each node that holds it, so a state hanging on two nodes of
    // equal support passes both loops but shows up here.
    if (hung != a.M.size())
        return "states on nodes and stored states differ in number";
    // Under `any`, comparable states may be stored together; otherwise no two may be. All ordered
    // pairs are tried, which is quadratic in the stored states. Shared states are not compared, so
    // the antichain is taken to belong to a single one, as check_vec_antichain ensures beforehand.
    if (policy != store_policy_t::any)
        for (BState const* s : a.M)
            for (BState const* t : a.M)
                if (s != t && s->local <= t->local)
                    return "stored state " + text(s) + " lies below stored state " + text(t);
    return "";
}

std::string check_vec_antichain(const vec_antichain_t& v, store_policy_t policy)
{
    std::size_t stored = 0;
    std::size_t nodes = 0;
    for (std::size_t i = 0; i < v.sets.size(); ++i) {
        const antichain_t* a = v.sets[i].get();
        // A shared state may have no antichain, and then adds nothing to the totals.
        if (!a)
            continue;
        for (BState const* s : a->M)
            if (s->shared != i)
                return "state " + text(s) + " sits in the antichain of shared state " + std::to_string(i);
        std::string r = check_antichain(*a, policy);
        if (!r.empty())
            return "shared state " + std::to_string(i) + ": " + r;
        stored += a->M.size();
        nodes += a->G.nodes.size();
    }
    // The container keeps its totals as counters, so they are compared with fresh sums: antichains
    // of 3 and 2 states require a size of 5.
    if (stored != v.size())
        return "running total of states is " + std::to_string(v.size()) + ", stored " + std::to_string(stored);
    if (nodes != v.graph_size())
        return "running total of nodes is " + std::to_string(v.graph_size()) + ", linked " + std::to_string(nodes);
    return "";
}

namespace {

// Keyed by content, so that a multiset built during a check can be looked up without having its
// node.
typedef std::map<locals_t, cmb_node const*> node_index_t;

// The two parts of a complement set, indexed by their multisets.
struct complement_parts_t {
    node_index_t frontier, covered;
};

// Indexes the parts; a message when a node is malformed or in two places.
std::string index_complement_parts(const complement_set& cs, complement_parts_t& parts)
{
    const std::pair<const cmb_node_set_t*, node_index_t*> sources[] = {{&cs.frontier, &parts.frontier},
                                                                        {&cs.covered, &parts.covered}};
    const char* names[] = {"frontier", "covered"};
    for (int part = 0; part < 2; ++part)
        for (cmb_node const* n : *sources[part].first) {
            const locals_t& v = n->locals;
            const std::string where = std::string(names[part]) + " node " + text(v);
            const std::size_t smallest = part == 0 ? 2 : 1; // uncovered singletons are implicit
            // Passing this test also means that v is not empty, which v.back() below needs.
            if (v.size() < smallest || v.size() > cs.k)
                return where + " has a size outside " + std::to_string(smallest) + ".." + std::to_string(cs.k);
            // In an ascending vector the last element is the largest, so one comparison with L
            // bounds them all.
            if (!std::is_sorted(v.begin(), v.end()) || v.back() >= cs.L)
                return where + " is not an ascending multiset over the locals";
            // Both maps are searched before the insertion, since the assignment below would
            // silently replace an earlier node with the same multiset.
            if (parts.frontier.count(v) || parts.covered.count(v))
                return where + " occurs in more than one place";
            (*sources[part].second)[v] = n;
        }
    std::set<unsigned> singletons;
    for (const auto& [v, n] : parts.covered)
        if (v.size() == 1)
            singletons.insert(v[0]);
    // Turning the list into a set hides repeats, so the sizes are compared as well: a list 1,1
    // equals the set {1} but has size 2 instead of 1.
    if (std::set<unsigned>(cs.covered_locals.begin(), cs.covered_locals.end()) != singletons ||
        cs.covered_locals.size() != singletons.size())
        return "the list of covered singletons differs from the covered set";
    // Looking one size down is enough, because the children are covered nodes themselves and get
    // the same test. The empty multiset has no node and is skipped.
    for (const auto& [v, n] : parts.covered)
        for (const locals_t& c : children(v))
            if (!c.empty() && !parts.covered.count(c))
                return "covered node " + text(v) + " has the uncovered sub-multiset " + text(c);
    return "";
}

// The minimal uncovered multisets of two or more locals are the uncovered
// parents of covered nodes whose sub-multisets are all covered.
std::string check_frontier(const complement_set& cs, const complement_parts_t& parts)
{
    std::set<locals_t> want_frontier;
    for (const auto& [v, n] : parts.covered) {
        // Adding a local to a multiset of size k would exceed the bound, so it has no parents to
        // consider.
        if (v.size() >= cs.k)
            continue;
        // A minimal uncovered multiset has only covered children, so extending covered nodes by
        // one local reaches it. With L = 2, k = 2 and only {0} covered, the candidates are 0,0 and
        // 0,1; the first is wanted, the second is not, because its child {1} is uncovered.
        for (unsigned l = 0; l < cs.L; ++l) {
            const locals_t p = plus(v, l);
            if (parts.covered.count(p))
                continue;
            bool all_covered = true;
            for (const locals_t& c : children(p))
                all_covered = all_covered && parts.covered.count(c) != 0;
            // The same p can be reached from several covered nodes; the set keeps it once.
            if (all_covered)
                want_frontier.insert(p);
        }
    }
    for (const auto& [v, n] : parts.frontier)
        if (!want_frontier.count(v))
            return "frontier node " + text(v) + " is not a minimal uncovered multiset";
    for (const locals_t& v : want_frontier)
        if (!parts.frontier.count(v))
            return "minimal uncovered multiset " + text(v) + " is missing from the frontier";
    return "";
}

} // namespace

std::string check_complement_set(const complement_set& cs)
{
    complement_parts_t parts;
    std::string error = index_complement_parts(cs, parts);
    // The frontier is derived only from well-formed parts: its candidates have two or more locals
    // because indexing has ruled out empty covered nodes.
    if (error.empty())
        error = check_frontier(cs, parts);
    return error;
}

std::string check_complement_vec(const complement_vec& cv)
{
    for (std::size_t i = 0; i < cv.sets.size(); ++i) {
        const complement_set* cs = cv.sets[i].get();
        if (!cs)
            continue;
        // check_complement_set takes L and k from the set itself, so a set built with other bounds
        // could pass there and has to be caught here.
        if (cs->L != cv.L || cs->k != cv.k)
            return "shared state " + std::to_string(i) + ": set built with other bounds";
        std::string r = check_complement_set(*cs);
        if (!r.empty())
            return "shared state " + std::to_string(i) + ": " + r;
    }
    return "";
}

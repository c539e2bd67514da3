#include "core/vstate.h"

#include "core/hash.h"

#include <set>
#include <unordered_set>
#include <vector>

bool subset(const std::vector<unsigned>& a, const std::vector<unsigned>& b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i] < b[j])
            return false;
        if (a[i] == b[j])
            ++i;
        ++j;
    }
    return i == a.size();
}

// Walks both vectors together and marks the side that shows an element the
// other lacks; the pair is incomparable as soon as both sides are marked.
bool incomparable(const std::vector<unsigned>& a, const std::vector<unsigned>& b)
{
    bool extra_a = false;
    bool extra_b = false;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i] < b[j]) {
            extra_a = true;
            ++i;
        } else if (b[j] < a[i]) {
            extra_b = true;
            ++j;
        } else {
            ++i;
            ++j;
        }
        if (extra_a && extra_b)
            return true;
    }
    extra_a = extra_a || i < a.size();
    extra_b = extra_b || j < b.size();
    return extra_a && extra_b;
}

std::uint64_t vec_husher(const std::vector<unsigned>& v)
{
    std::uint64_t h = hash_seed(v.size());
    for (unsigned x : v)
        h = hash_step(h, x);
    return h;
}

bool vec_eqstr(const std::vector<unsigned>& a, const std::vector<unsigned>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i])
            return false;
    return true;
}

bool VState::operator<=(const VState& other) const
{
    if (other.type == top || type == bot)
        return true;
    if (type == top || other.type == bot)
        return false;
    if (other.vec.size() < vec.size())
        return false;
    return subset(vec, other.vec);
}

bool VState::operator==(const VState& other) const
{
    if (type == top || type == bot || other.type == top || other.type == bot)
        return type == other.type;
    return vec_eqstr(vec, other.vec);
}

bool VState::consistent() const { return type <= top && vec.size() <= BState::L; }

namespace
{
// The index keys of a node in a sentinel's index: its smallest local for the
// bottom, each of its locals for the top; `no_local` for an empty support.
template <class F> void index_keys(VState const* n, bool all, F f)
{
    if (n->vec.empty())
        f(VState::no_local);
    else if (!all)
        f(n->vec.front());
    else
        for (unsigned l : n->vec)
            f(l);
}

void index_add(VState const* sentinel, VState const* n)
{
    index_keys(n, sentinel->type == VState::top, [&](unsigned key) { (*sentinel->links->by_local)[key].insert(n); });
}

void index_remove(VState const* sentinel, VState const* n)
{
    auto& index = *sentinel->links->by_local;
    index_keys(n, sentinel->type == VState::top, [&](unsigned key) {
        const auto b = index.find(key);
        if (b == index.end())
            return;
        b->second.erase(n);
        if (b->second.empty())
            index.erase(b);
    });
}
} // namespace

void link(VState const* a, VState const* b)
{
    if (!a->links->upper.insert(b).second)
        return;
    b->links->lower.insert(a);
    if (a->type == VState::bot && b->type == VState::normal)
        index_add(a, b);
    if (b->type == VState::top && a->type == VState::normal)
        index_add(b, a);
}

void unlink(VState const* a, VState const* b)
{
    if (!a->links->upper.erase(b))
        return;
    b->links->lower.erase(a);
    if (a->type == VState::bot && b->type == VState::normal)
        index_remove(a, b);
    if (b->type == VState::top && a->type == VState::normal)
        index_remove(b, a);
}

void VState::enqueue(VState const* bot_node, VState const* top_node) const
{
    // Maximal nodes below this one: walk up from the bottom through nodes
    // whose support is a subset; a node that pushes nothing is maximal.
    // Each node is walked from once (the graph is a lattice: many paths
    // lead to the same node).
    std::set<VState const*> lo;
    std::unordered_set<VState const*> seen{bot_node};
    std::vector<VState const*> stack{bot_node};
    while (!stack.empty()) {
        VState const* x = stack.back();
        stack.pop_back();
        bool below = false;
        x->for_upper_within(vec, [&](VState const* y) {
            if (y->type != top && subset(y->vec, vec)) {
                below = true;
                if (seen.insert(y).second)
                    stack.push_back(y);
            }
        });
        if (!below)
            lo.insert(x);
    }
    // Minimal nodes above this one: the mirror walk down from the top.
    std::set<VState const*> hi;
    seen = {top_node};
    stack.push_back(top_node);
    while (!stack.empty()) {
        VState const* x = stack.back();
        stack.pop_back();
        bool above = false;
        x->for_lower_containing(vec, [&](VState const* y) {
            if (y->type != bot && subset(vec, y->vec)) {
                above = true;
                if (seen.insert(y).second)
                    stack.push_back(y);
            }
        });
        if (!above)
            hi.insert(x);
    }
    // Direct edges from Lo to Hi are now implied through this node.
    for (VState const* a : lo)
        for (VState const* b : hi)
            unlink(a, b);
    for (VState const* a : lo)
        link(a, this);
    for (VState const* b : hi)
        link(this, b);
}

// Whether w is reachable upwards from u (through u's current upper
// neighbours) without passing this node. Only nodes incomparable with this
// node can lie strictly between u and w, so the walk follows only those; and
// only subsets of w can lead to w, which narrows the start from the bottom.
static bool still_above(VState const* x, VState const* u, VState const* w)
{
    if (w->type == VState::top)
        return !u->links->upper.empty(); // every node reaches the top
    std::vector<VState const*> stack;
    u->for_upper_within(w->vec, [&](VState const* f) { stack.push_back(f); });
    while (!stack.empty()) {
        VState const* f = stack.back();
        stack.pop_back();
        if (f->links->upper.count(w))
            return true;
        for (VState const* m : f->links->upper)
            if (m->type != VState::top && !m->vec.empty() && !x->vec.empty() && incomparable(m->vec, x->vec))
                stack.push_back(m);
    }
    return false;
}

void VState::dequeue() const
{
    auto& lower_set = links->lower;
    auto& upper_set = links->upper;
    for (auto it = lower_set.begin(); it != lower_set.end();) {
        VState const* u = *it;
        ++it;
        const bool last_lower = it == lower_set.end();
        unlink(u, this);
        for (auto jt = upper_set.begin(); jt != upper_set.end();) {
            VState const* w = *jt;
            ++jt;
            if (last_lower)
                unlink(this, w); // the upper links go while the last lower neighbour is handled
            if (!still_above(this, u, w))
                link(u, w);
        }
    }
}

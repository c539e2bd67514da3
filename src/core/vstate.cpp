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
        for (VState const* y : x->links->upper)
            if (y->type != top && subset(y->vec, vec)) {
                below = true;
                if (seen.insert(y).second)
                    stack.push_back(y);
            }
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
        for (VState const* y : x->links->lower)
            if (y->type != bot && subset(vec, y->vec)) {
                above = true;
                if (seen.insert(y).second)
                    stack.push_back(y);
            }
        if (!above)
            hi.insert(x);
    }
    // Direct edges from Lo to Hi are now implied through this node.
    for (VState const* a : lo)
        for (VState const* b : hi) {
            a->links->upper.erase(b);
            b->links->lower.erase(a);
        }
    for (VState const* a : lo) {
        a->links->upper.insert(this);
        links->lower.insert(a);
    }
    for (VState const* b : hi) {
        b->links->lower.insert(this);
        links->upper.insert(b);
    }
}

// Whether w is reachable upwards from u (through u's current upper
// neighbours) without passing this node. Only nodes incomparable with this
// node can lie strictly between u and w, so the walk follows only those.
static bool still_above(VState const* x, VState const* u, VState const* w)
{
    std::vector<VState const*> stack(u->links->upper.begin(), u->links->upper.end());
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
        u->links->upper.erase(this);
        lower_set.erase(u);
        const bool last_lower = it == lower_set.end();
        for (auto jt = upper_set.begin(); jt != upper_set.end();) {
            VState const* w = *jt;
            ++jt;
            if (last_lower) {
                // The upper links go while the last lower neighbour is handled.
                w->links->lower.erase(this);
                upper_set.erase(w);
            }
            if (!still_above(this, u, w)) {
                u->links->upper.insert(w);
                w->links->lower.insert(u);
            }
        }
    }
}

// Covering-graph nodes over supports: a VState is the set of distinct locals
// of the stored states hanging on it, one node of the Hasse diagram of the
// subset order on supports, closed by a bottom and a top sentinel.
//
// Invariants of one graph: `lower` and `upper` mirror each other; the edges
// are exactly the covering pairs among the linked nodes plus the sentinels;
// every normal node has at least one lower and one upper neighbour. Nodes
// sit as immutable keys in a hash set, so every mutable part lives in the
// link block reached through `links`.
//
// The sentinels also index their neighbours so that a walk from them visits
// only the neighbours that can matter: the bottom's upper neighbours (the
// minimal nodes) by their smallest local, the top's lower neighbours (the
// maximal nodes) by each of their locals; a node with an empty support is
// filed under `no_local`. Every edge change goes through `link`/`unlink`,
// which keep the indexes equal to the sentinels' neighbour sets. Without the
// indexes, inserting L incomparable singletons would walk all earlier ones
// each time (quadratic in L).
#pragma once

#include "core/bstate.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class VState
{
public:
    enum type_t : std::uint32_t { bot = 0, normal = 1, top = 2 };

    struct links_t {
        std::unordered_set<BState const*> elems; // stored states with this support
        std::unordered_set<VState const*> lower; // nodes this node covers
        std::unordered_set<VState const*> upper; // nodes covering this node
        std::uint64_t walk = 0;                  // the last graph walk that reached this node
        // On the sentinels only: their neighbours by local (see the top).
        std::unique_ptr<std::unordered_map<unsigned, std::unordered_set<VState const*>>> by_local;
    };

    static constexpr unsigned no_local = 0xFFFFFFFFu; // index key of an empty support

    type_t type = normal;
    std::vector<unsigned> vec; // the support, strictly ascending
    std::unique_ptr<links_t> links;

    explicit VState(type_t t) : type(t), links(std::make_unique<links_t>())
    {
        if (t != normal)
            links->by_local = std::make_unique<std::unordered_map<unsigned, std::unordered_set<VState const*>>>();
    }
    // Support of an ascending multiset, given by its threads or by its
    // entries (local_counts): each distinct local once.
    template <class It> VState(It first, It last) : type(normal), links(std::make_unique<links_t>())
    {
        assign_support(first, last);
    }
    VState(VState&& other) noexcept = default;
    VState(const VState&) = delete;
    VState& operator=(const VState&) = delete;

    // Refills `vec` with the support of an ascending multiset (used to reuse
    // one scratch key for lookups instead of building a node per query).
    template <class It> void assign_support(It first, It last)
    {
        vec.clear();
        for (; first != last; ++first) {
            unsigned l;
            if constexpr (std::is_same_v<typename std::iterator_traits<It>::value_type, local_count_t>)
                l = first->local;
            else
                l = *first;
            if (vec.empty() || vec.back() != l)
                vec.push_back(l);
        }
    }

    bool operator<=(const VState& other) const;
    bool operator==(const VState& other) const;
    bool consistent() const;

    // Links this unlinked node into the graph with the given sentinels.
    void enqueue(VState const* bot, VState const* top) const;
    // Unlinks this node, restoring the cover edges among its neighbours.
    void dequeue() const;

    // Calls f on the upper neighbours of this node that may be subsets of
    // `support`: all of them, except from the bottom sentinel, whose index
    // narrows them to the nodes whose smallest local is in `support` (the
    // top sentinel, never a subset, is then left out).
    template <class F> void for_upper_within(const std::vector<unsigned>& support, F f) const;
    // Calls f on the lower neighbours of this node that may be supersets of
    // `support`: all of them, except from the top sentinel with a non-empty
    // `support`, whose index narrows them to the nodes holding its rarest
    // local (the bottom sentinel is then left out).
    template <class F> void for_lower_containing(const std::vector<unsigned>& support, F f) const;
};

// Adds (removes) the cover edge a -> b on both sides, and in the index of a
// sentinel end.
void link(VState const* a, VState const* b);
void unlink(VState const* a, VState const* b);

// Subset test on ascending vectors (a merge walk).
bool subset(const std::vector<unsigned>& a, const std::vector<unsigned>& b);
inline bool operator<=(const std::vector<unsigned>& a, const std::vector<unsigned>& b) { return subset(a, b); }
// Neither ascending vector is a subset of the other.
bool incomparable(const std::vector<unsigned>& a, const std::vector<unsigned>& b);

std::uint64_t vec_husher(const std::vector<unsigned>& v);
bool vec_eqstr(const std::vector<unsigned>& a, const std::vector<unsigned>& b);

struct VState_husher {
    std::size_t operator()(const VState& n) const { return vec_husher(n.vec); }
};
struct VState_eqstr {
    bool operator()(const VState& a, const VState& b) const { return vec_eqstr(a.vec, b.vec); }
};

template <class F> void VState::for_upper_within(const std::vector<unsigned>& support, F f) const
{
    if (type != bot) {
        for (VState const* y : links->upper)
            f(y);
        return;
    }
    const auto& index = *links->by_local;
    auto visit_bucket = [&](unsigned key) {
        const auto b = index.find(key);
        if (b != index.end())
            for (VState const* y : b->second)
                f(y);
    };
    visit_bucket(no_local);
    for (unsigned l : support)
        visit_bucket(l);
}

template <class F> void VState::for_lower_containing(const std::vector<unsigned>& support, F f) const
{
    if (type != top || support.empty()) {
        for (VState const* y : links->lower)
            f(y);
        return;
    }
    const auto& index = *links->by_local;
    const std::unordered_set<VState const*>* rarest = nullptr;
    for (unsigned l : support) {
        const auto b = index.find(l);
        if (b == index.end())
            return; // no maximal node holds l, so none holds `support`
        if (!rarest || b->second.size() < rarest->size())
            rarest = &b->second;
    }
    for (VState const* y : *rarest)
        f(y);
}

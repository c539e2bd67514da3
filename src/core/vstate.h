// Covering-graph nodes over supports: a VState is the set of distinct locals
// of the stored states hanging on it, one node of the Hasse diagram of the
// subset order on supports, closed by a bottom and a top sentinel.
//
// Invariants of one graph: `lower` and `upper` mirror each other; the edges
// are exactly the covering pairs among the linked nodes plus the sentinels;
// every normal node has at least one lower and one upper neighbour. Nodes
// sit as immutable keys in a hash set, so every mutable part lives in the
// link block reached through `links`.
#pragma once

#include "core/bstate.h"

#include <cstddef>
#include <cstdint>
#include <memory>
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
    };

    type_t type = normal;
    std::vector<unsigned> vec; // the support, strictly ascending
    std::unique_ptr<links_t> links;

    explicit VState(type_t t) : type(t), links(std::make_unique<links_t>()) {}
    // Support of an ascending multiset: each distinct value once.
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
        for (; first != last; ++first)
            if (vec.empty() || vec.back() != *first)
                vec.push_back(*first);
    }

    bool operator<=(const VState& other) const;
    bool operator==(const VState& other) const;
    bool consistent() const;

    // Links this unlinked node into the graph with the given sentinels.
    void enqueue(VState const* bot, VState const* top) const;
    // Unlinks this node, restoring the cover edges among its neighbours.
    void dequeue() const;
};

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

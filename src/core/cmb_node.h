// A combination node: a multiset of at most k locals kept as an ascending
// vector, one entry per thread, i.e. one k-projection of a global state
// without its shared state. The projection bound k keeps it short, so it
// lists its threads where the states it projects hold counts.
//
// `locals` is the node's identity (hash and equality use it alone) and never
// changes while the node sits in a hash set.
#pragma once

#include "core/local_counts.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <unordered_set>
#include <vector>

// Value that fills unused room of a projection's scratch buffer (no local
// state has this number).
constexpr unsigned invalid_local = 0xFFFFFFFEu;

class cmb_node
{
public:
    std::vector<unsigned> locals;

    explicit cmb_node(std::size_t n) : locals(n, 0) {}
    cmb_node(std::size_t n, unsigned v) : locals(n, v) {}
    template <class It> cmb_node(It first, It last) : locals(first, last) {}
    // The threads of a small multiset (at most a projection's size).
    explicit cmb_node(const local_counts& threads)
    {
        locals.reserve(threads.size());
        threads.for_each_thread([&](unsigned l) { locals.push_back(l); });
    }

    std::size_t size() const { return locals.size(); }
};

std::uint64_t hash_value(const cmb_node& n);

struct cmb_node__husher {
    std::size_t operator()(cmb_node const* n) const { return hash_value(*n); }
};
struct cmb_node__eqstr {
    bool operator()(cmb_node const* a, cmb_node const* b) const;
};

typedef std::unordered_set<cmb_node const*, cmb_node__husher, cmb_node__eqstr> cmb_node_set_t;

std::ostream& operator<<(std::ostream& os, const cmb_node& n);

// A combination node: a multiset of at most k locals kept as an ascending
// vector, i.e. one k-projection of a global state without its shared state.
//
// `locals` is the node's identity (hash and equality use it alone) and never
// changes while the node sits in a hash set. The waiting list and the pending
// counter live in their own allocations so they stay mutable behind a
// `cmb_node const*` key; a node copied without links has both null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <list>
#include <memory>
#include <unordered_set>
#include <vector>

// Value that fills unused room of a projection's scratch buffer (no local
// state has this number).
constexpr unsigned invalid_local = 0xFFFFFFFEu;

class cmb_node
{
public:
    typedef std::list<cmb_node const*> waiting_t;

    std::vector<unsigned> locals;
    std::unique_ptr<waiting_t> waiting;     // larger nodes waiting for this one to be covered
    std::unique_ptr<unsigned> pending_count; // uncovered sub-multisets one size smaller

    explicit cmb_node(std::size_t n);
    cmb_node(std::size_t n, unsigned v);
    template <class It>
    cmb_node(It first, It last)
        : locals(first, last), waiting(std::make_unique<waiting_t>()), pending_count(std::make_unique<unsigned>(0))
    {
    }
    cmb_node(const cmb_node& other, bool with_links);
    cmb_node& operator=(const cmb_node& other);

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

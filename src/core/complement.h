// The k-cover complement: per shared state, the multisets of 1..k locals not
// yet known to occur in a forward-reachable state, kept as their minimal
// elements (the frontier) and updated incrementally as multisets become
// covered.
//
// The frontier is every uncovered singleton (kept implicitly: a set costs
// nothing per local until its locals are covered) and the explicit nodes of
// `frontier`. Invariants of one `complement_set` after every public
// operation:
//  1. `covered` is downward closed within sizes 1..k;
//  2. `frontier` is exactly the uncovered multisets m (2 <= |m| <= k) whose
//     sub-multisets of size |m|-1 are all covered;
//  3. `covered_locals` lists, once each, the locals l whose singleton {l}
//     is in `covered`.
// Every node belongs to one of the two sets, which owns it. Only a frontier
// multiset can become covered (1 keeps), and a multiset can join the
// frontier only when one of its sub-multisets one size smaller becomes
// covered; so covering n checks the parents n + {l} against `covered` and
// files those whose other sub-multisets are all covered. Every such
// sub-multiset holds l, so l is a covered singleton (1) or a local of n:
// only those parents are looked at, not all L of them.
//
// `complement_vec` creates the set of a shared state on first use, and its
// table only up to the largest shared state used, so that untouched shared
// states cost nothing; their L singletons still count in `upper_size()`.
#pragma once

#include "core/cmb_node.h"

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <utility>
#include <vector>

class OState;

class complement_set
{
public:
    unsigned L = 0;
    unsigned k = 0;
    cmb_node_set_t frontier; // the minimal uncovered multisets of 2..k locals
    cmb_node_set_t covered;

    complement_set(unsigned local_count, unsigned bound);
    complement_set(complement_set&& other) noexcept;
    complement_set(const complement_set&) = delete;
    complement_set& operator=(const complement_set&) = delete;
    ~complement_set();

    // Whether m is a minimal uncovered multiset.
    bool on_frontier(const cmb_node& m) const;
    std::size_t frontier_size() const;
    // Calls f with the locals of every frontier multiset: the uncovered
    // singletons in ascending order, then the explicit nodes; stops when f
    // returns false.
    template <class F> void for_each_frontier(F f) const;

    // Covers m when it is on the frontier: returns whether it was, and the
    // multisets that joined the frontier because of it.
    std::pair<bool, cmb_node_set_t> diff_insert(const cmb_node& m);
    bool insert(const cmb_node& m);

    std::vector<unsigned> covered_locals; // the l with {l} covered, in covering order

private:
    void cover(const cmb_node& m, cmb_node_set_t* joined);
};

template <class F> void complement_set::for_each_frontier(F f) const
{
    if (k != 0) {
        std::vector<unsigned> single(1);
        cmb_node key(1);
        for (unsigned l = 0; l < L; ++l) {
            key.locals[0] = l;
            if (!covered.count(&key)) {
                single[0] = l;
                if (!f(single))
                    return;
            }
        }
    }
    for (cmb_node const* n : frontier)
        if (!f(n->locals))
            return;
}

class complement_vec
{
public:
    unsigned k = 0;
    unsigned shared_count = 0;
    unsigned L = 0;
    std::vector<std::unique_ptr<complement_set>> sets; // created on first use; grown to the largest used

    complement_vec(unsigned bound, unsigned shared_states, unsigned local_count);

    // The set of a shared state, created (with its singletons) on first use.
    complement_set& at(unsigned shared);
    // The set of a shared state, or null when it is still untouched.
    const complement_set* find(unsigned shared) const;

    void clear();
    unsigned project_and_insert(const OState& s);
    std::pair<bool, cmb_node_set_t> diff_insert(unsigned shared, const cmb_node& m);
    std::size_t lower_size() const;
    std::size_t upper_size() const;
    void print_lower_set(std::ostream& os) const;
    void print_upper_set(std::ostream& os) const;
};

typedef complement_vec complement_vec_t;

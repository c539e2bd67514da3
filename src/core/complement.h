// The k-cover complement: per shared state, the multisets of 1..k locals not
// yet known to occur in a forward-reachable state, kept as their minimal
// elements (the frontier) and updated incrementally as multisets become
// covered.
//
// Invariants of one `complement_set` after every public operation:
//  1. `covered` is downward closed within sizes 1..k;
//  2. `frontier` is exactly the uncovered multisets m (1 <= |m| <= k) whose
//     sub-multisets of size |m|-1 are all covered;
//  3. every other uncovered multiset of size 2..k with a covered
//     sub-multiset one size smaller is in `candidates`, its pending count
//     being the number of its uncovered sub-multisets one size smaller, and
//     it sits in the waiting list of each of them.
// Every node belongs to exactly one of the three sets, which owns it.
//
// `complement_vec` creates the set of a shared state on first use, so that
// untouched shared states cost nothing; their L singletons still count in
// `upper_size()`.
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
    cmb_node_set_t frontier;
    cmb_node_set_t candidates;
    cmb_node_set_t covered;

    complement_set(unsigned local_count, unsigned bound);
    complement_set(complement_set&& other) noexcept;
    complement_set(const complement_set&) = delete;
    complement_set& operator=(const complement_set&) = delete;
    ~complement_set();

    void remove(const cmb_node* n);
    void try_expand_remove(const cmb_node* n);
    cmb_node_set_t diff_remove(const cmb_node* n);
    void diff_try_expand_remove(const cmb_node* n, cmb_node_set_t& result);
    std::pair<bool, cmb_node_set_t> diff_insert(const cmb_node& m);
    bool insert(cmb_node& m);
};

class complement_vec
{
public:
    unsigned k = 0;
    unsigned shared_count = 0;
    unsigned L = 0;
    std::vector<std::unique_ptr<complement_set>> sets; // created on first use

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

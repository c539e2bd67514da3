// Forward states: a shared state, a bounded multiset of locals (held as
// counts, local_counts.h) and a set of unbounded ("omega") locals that hold
// arbitrarily many threads, plus the bookkeeping of the forward search tree.
//
// Invariants of a well-formed state: `bounded` and `unbounded` are disjoint,
// every local is below OState::L and `shared` is below OState::S (all bits
// set is accepted in place of a shared index). Bookkeeping fields never take
// part in comparison or hashing.
#pragma once

#include "core/creation.h"
#include "core/local_counts.h"
#include "core/sorted_vector.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

class OState
{
public:
    static std::size_t S; // number of shared states, set by the reader
    static std::size_t L; // number of local states, set by the reader

    typedef local_counts bounded_t;
    typedef sorted_set<unsigned> unbounded_t;

    creation_id_t id; // creation order: the tie-break of the work set
    unsigned shared = 0;
    bounded_t bounded;
    unbounded_t unbounded;
    OState const* parent = nullptr;     // state whose expansion produced this one
    OState const* accel_from = nullptr; // ancestor this state was accelerated against
    bool via_broadcast = false;         // produced by a step that used a broadcast
    bool projected = false;             // every projection of it is in the forward search's store
    unsigned depth = 0;                 // forward steps from the initial state

    OState() = default;
    explicit OState(unsigned shared_state);
    template <class It>
    OState(unsigned shared_state, It first, It last) : shared(shared_state), bounded(first, last)
    {
    }
    template <class It1, class It2>
    OState(unsigned shared_state, It1 bfirst, It1 blast, It2 ufirst, It2 ulast)
        : shared(shared_state), bounded(bfirst, blast), unbounded(ufirst, ulast)
    {
    }
    // The content of a state at another shared state: copies of its thread
    // multiset and omega set, no bookkeeping.
    OState(unsigned shared_state, const bounded_t& b, const unbounded_t& u) : shared(shared_state), bounded(b), unbounded(u)
    {
    }
    explicit OState(std::istream& in); // interactive reader
    OState(const OState&) = default;
    OState& operator=(const OState&) = default;
    OState& operator=(OState&& other) noexcept;

    void swap(OState& other);

    // Threads counted: the bounded threads plus one per omega local.
    std::size_t size() const { return bounded.size() + unbounded.size(); }

    bool operator<=(const OState& other) const; // covering order
    bool operator==(const OState& other) const;
    bool consistent() const;

    std::ostream& operator<<(std::ostream& os) const; // text form, e.g. 0|1,1,2/3,4
    std::string str_id() const;
    std::string str_latex() const;
    std::vector<OState> resolve_omegas(unsigned k) const;
};

std::ostream& operator<<(std::ostream& os, const OState& s);

std::uint64_t hash_value(const OState& s);

struct OState_husher {
    std::size_t operator()(const OState& s) const { return hash_value(s); }
};
struct OState_eqstr {
    bool operator()(const OState& a, const OState& b) const { return a == b; }
};
struct ostate_t_husher {
    std::size_t operator()(const OState* s) const { return hash_value(*s); }
};
struct ostate_t_eqstr {
    bool operator()(const OState* a, const OState* b) const { return *a == *b; }
};

typedef std::unordered_set<OState const*, ostate_t_husher, ostate_t_eqstr> ostate_set_t;

template <class It> struct Opriority_iterator_comparison_less {
    bool operator()(const std::pair<It, int>& a, const std::pair<It, int>& b) const { return a.second < b.second; }
};
template <class It> struct Opriority_iterator_comparison_greater {
    bool operator()(const std::pair<It, int>& a, const std::pair<It, int>& b) const { return a.second > b.second; }
};

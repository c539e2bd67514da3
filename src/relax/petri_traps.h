// Traps of a place/transition net, read from its incidence: a set of places
// Q such that every transition needing a token on a place of Q (one of its
// input places: a need there) leaves a token on some place of Q (one of its
// output places: need plus change positive there). Firing such a
// transition from a marking that marks Q leaves its output place marked,
// and any other transition takes nothing from Q, so a trap marked in m0 is
// marked in every reachable marking: `sum_Q m >= 1`. A guard without a
// decrement makes its place an input and an output at once.
//
// Traps are closed under union, so every set of places holds one largest
// trap: the fixpoint of dropping the input places of every transition that
// has no output place left in the set.
//
// Invariant: between calls a trap_finder_t's scratch (membership flags and
// output counts) is all clear, and `visits` counts every arc it has walked.
#pragma once

#include "relax/petri_incidence.h"

#include <cstdint>
#include <vector>

// The input and output places of transition t, ascending.
void trap_arcs(const petri_incidence_t& inc, unsigned t, std::vector<unsigned>& inputs,
               std::vector<unsigned>& outputs);

// Whether `places` (ascending, distinct, below inc.places, not empty) is a trap.
bool is_trap(const petri_incidence_t& inc, const std::vector<unsigned>& places);
// Whether m0 puts a token on some place of `places` (all below inc.places).
bool initially_marked(const petri_incidence_t& inc, const std::vector<unsigned>& places);

class trap_finder_t
{
public:
    explicit trap_finder_t(const petri_incidence_t& inc);

    // The largest trap within `places` (distinct, any order), ascending;
    // empty when there is none.
    std::vector<unsigned> largest_within(const std::vector<unsigned>& places);
    // An initially marked trap inside `trap` (itself one) that no smaller
    // one inside it is, when `work` arc visits suffice; else the smallest
    // found by then. Takes the visits it spends from `work`.
    std::vector<unsigned> shrink(const std::vector<unsigned>& trap, std::uint64_t& work);

    std::uint64_t visits = 0;

private:
    const petri_incidence_t& inc_;
    std::vector<std::vector<unsigned>> inputs_, outputs_;     // per transition
    std::vector<std::vector<unsigned>> consumers_, producers_; // per place: transitions with it as input, output
    std::vector<char> in_;        // scratch: membership
    std::vector<unsigned> outs_;  // scratch: per transition, its output places in the set
};

// The target of a coverability-shaped question: a union of cones, each a
// conjunction of sum atoms "the places of P hold at least k tokens
// together". A one-place atom is the plain `place >= k`; a sum over several
// places stays one atom, never the ways of splitting k among them.
//
// Invariant: an atom's places are sorted and distinct; an atom over no
// places with k > 0 holds nowhere (a false cone), one with k = 0
// everywhere; a cone without atoms holds on every marking, an empty set of
// cones on none.
#pragma once

#include "mcc/mcc_marking.h"

#include <cstdint>
#include <vector>

struct mcc_sum_atom_t {
    std::vector<unsigned> places;
    std::uint64_t count = 0;
};

struct mcc_cone_t {
    std::vector<mcc_sum_atom_t> atoms;
};

using mcc_cone_set_t = std::vector<mcc_cone_t>;

inline bool mcc_atom_holds(const mcc_sum_atom_t& atom, const mcc_marking_t& marking)
{
    return mcc_tokens_of(atom.places, marking) >= atom.count;
}

inline bool mcc_cone_contains(const mcc_cone_t& cone, const mcc_marking_t& marking)
{
    for (const mcc_sum_atom_t& atom : cone.atoms)
        if (!mcc_atom_holds(atom, marking))
            return false;
    return true;
}

inline bool mcc_cones_contain(const mcc_cone_set_t& cones, const mcc_marking_t& marking)
{
    for (const mcc_cone_t& cone : cones)
        if (mcc_cone_contains(cone, marking))
            return true;
    return false;
}

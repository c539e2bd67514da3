// Linear atoms `sum_P m - sum_Q m <= c` (integer c) over markings, their
// conjunctions (cubes) and disjunctions of cubes: the normal form of the
// questions that are not coverability-shaped (mcc_linear_dnf.h).
//
// Invariant: an atom's place lists are sorted, distinct and disjoint; in a
// simplified cube (mcc_linear_simplify.h) at most one atom per pair of
// lists, none that holds everywhere, none false alone or with its opposite.
#pragma once

#include "mcc/mcc_marking.h"

#include <cstdint>
#include <vector>

// sum(plus) - sum(minus) <= bound
struct mcc_linear_atom_t {
    std::vector<unsigned> plus, minus;
    std::int64_t bound = 0;
};

struct mcc_linear_cube_t {
    std::vector<mcc_linear_atom_t> atoms;
};

using mcc_linear_dnf_t = std::vector<mcc_linear_cube_t>;

bool mcc_linear_holds(const mcc_linear_atom_t& atom, const mcc_marking_t& marking);
bool mcc_linear_holds(const mcc_linear_cube_t& cube, const mcc_marking_t& marking);
bool mcc_linear_holds(const mcc_linear_dnf_t& dnf, const mcc_marking_t& marking);


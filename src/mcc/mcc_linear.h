// What the engines need of a question that is not coverability-shaped: its
// formula in disjunctive normal form over linear atoms
// `sum_P m - sum_Q m <= c` (integer c). Fireability is written out over
// the transitions' needs (mcc_enabling.h): enabled is the conjunction of
// `-m[p] <= -k`, not enabled the disjunction of `m[p] <= k - 1`. The normal
// form is capped as the cones of coverability questions are.
//
// Invariant: an atom's place lists are sorted, distinct and disjoint; a
// cube (a conjunction of atoms) has at most one atom per pair of lists, no
// atom that holds everywhere, and is not false by any atom alone or by an
// atom and its opposite; a built normal form holds on exactly the markings
// where its formula does.
#pragma once

#include "mcc/mcc_formula.h"
#include "mcc/mcc_marking.h"
#include "petri/petri_net.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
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

struct mcc_linear_build_t {
    std::optional<mcc_linear_dnf_t> dnf;
    std::string reason; // when there is none
};

// The normal form of a formula in negation normal form whose constants are
// at most 2^62 (the reader refuses larger ones).
mcc_linear_build_t mcc_linear_normal_form(const petri_net_t& net, const mcc_formula_t& nnf, std::size_t cap);

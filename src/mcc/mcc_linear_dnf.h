// What the engines need of a question that is not coverability-shaped: its
// formula in disjunctive normal form over linear atoms (mcc_linear.h).
// Fireability is written out over the transitions' needs (mcc_enabling.h):
// enabled is the conjunction of `-m[p] <= -k`, not enabled the disjunction
// of `m[p] <= k - 1`. The normal form is capped as the cones of
// coverability questions are: no step builds more cubes than the cap.
//
// Invariant: a built normal form holds on exactly the markings where its
// formula does, and its cubes are simplified; past the cap none is built
// and the reason says so.
#pragma once

#include "mcc/mcc_formula.h"
#include "mcc/mcc_linear.h"
#include "petri/petri_net.h"

#include <cstddef>
#include <optional>
#include <string>

struct mcc_linear_build_t {
    std::optional<mcc_linear_dnf_t> dnf;
    std::string reason; // when there is none
};

// The normal form of a formula in negation normal form whose constants are
// at most 2^62 (the reader refuses larger ones).
mcc_linear_build_t mcc_linear_normal_form(const petri_net_t& net, const mcc_formula_t& nnf, std::size_t cap);

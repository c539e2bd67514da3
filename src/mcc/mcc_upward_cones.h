// The union of cones of an upward-closed formula in negation normal form:
// its disjunctive normal form with every atom `k <= sum(P)` one sum atom
// and every `fireable` one cone per transition (its enabling cone). The
// normal form can grow exponentially in nested conjunctions of
// disjunctions, so it is capped: no step builds more cones than the cap.
//
// Invariant: a built union holds on exactly the markings where the formula
// does, and is simplified (mcc_cone_simplify.h); when the formula is not
// upward closed by its form or a step would pass the cap, no union is
// built and the reason says why.
#pragma once

#include "mcc/mcc_cone.h"
#include "mcc/mcc_formula.h"
#include "petri/petri_net.h"

#include <cstddef>
#include <optional>
#include <string>

// Whether a formula in negation normal form is built from `k <= sum(P)`,
// `fireable`, constants, conjunction and disjunction alone.
bool mcc_upward_by_form(const mcc_formula_t& nnf);

struct mcc_cone_build_t {
    std::optional<mcc_cone_set_t> cones;
    std::string reason; // when there are none
};

mcc_cone_build_t mcc_upward_cones(const petri_net_t& net, const mcc_formula_t& nnf, std::size_t cap);

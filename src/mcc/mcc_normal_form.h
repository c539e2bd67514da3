// Formulas rewritten into equivalent ones (the same value on every
// marking of the net): constants simplified away, and negations pushed to
// the leaves. An integer comparison absorbs its negation, not (a <= b)
// being b + 1 <= a; only `fireable` keeps one above it.
//
// Invariant of a simplified formula: true or false only as the whole
// formula; conjunctions and disjunctions of two or more children, none of
// its own kind; a comparison has no place on both sides, a zero constant on
// at least one side, and is not decided by its constants (no place on the
// left means a larger constant on the left than on the right, which has
// places); `fireable` names at least one transition and none that is
// always enabled. In negation normal form, in addition, a negation stands
// only directly above `fireable`.
#pragma once

#include "mcc/mcc_formula.h"
#include "petri/petri_net.h"

// Constants simplified; negations stay where they are (a double one goes).
mcc_formula_t mcc_simplify(const petri_net_t& net, const mcc_formula_t& formula);

// Negations pushed inward, constants simplified.
mcc_formula_t mcc_negation_normal_form(const petri_net_t& net, const mcc_formula_t& formula);

// The formula of the markings where `formula` does not hold, in negation
// normal form.
mcc_formula_t mcc_negated_normal_form(const petri_net_t& net, const mcc_formula_t& formula);

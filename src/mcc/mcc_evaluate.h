// The value of a state formula on one marking of its net, by the plain
// reading of the tree: what every transformation of a formula (negation
// normal form, simplification, cones, linear normal forms) must agree with.
//
// Invariant: the marking has one entry per place of the net.
#pragma once

#include "mcc/mcc_formula.h"
#include "mcc/mcc_marking.h"
#include "petri/petri_net.h"

mcc_wide_t mcc_sum_value(const mcc_sum_t& sum, const mcc_marking_t& marking);

bool mcc_evaluate(const petri_net_t& net, const mcc_formula_t& formula, const mcc_marking_t& marking);

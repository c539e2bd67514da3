// A state formula as one line of text, for messages and test reports:
// `p1 + p2 >= 3`, `p1 + 1 <= p2`, `fireable(t1, t2)`, `!x`, `(a & b)`,
// `(a | b)`, `true`, `false`, with the net's place and transition ids.
// Cones and linear cubes are written the same way.
//
// Invariant: the text names places and transitions by their ids alone; it
// is for reading, not for reading back.
#pragma once

#include "mcc/mcc_cone.h"
#include "mcc/mcc_formula.h"
#include "mcc/mcc_linear.h"
#include "petri/petri_net.h"

#include <string>

std::string mcc_formula_text(const petri_net_t& net, const mcc_formula_t& formula);
std::string mcc_cones_text(const petri_net_t& net, const mcc_cone_set_t& cones);
std::string mcc_linear_text(const petri_net_t& net, const mcc_linear_dnf_t& dnf);

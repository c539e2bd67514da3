// The examinations asked of the net alone, as coverability questions:
// OneSafe is TRUE when no place can be covered with 2 tokens (one cone
// `p >= 2` per place), QuasiLiveness when every transition can become
// enabled (one cone per transition, its enabling cone, mcc_enabling.h).
// UpperBounds questions name their places themselves (mcc_question.h).
//
// Invariant: the i-th cone belongs to the i-th place, or transition; the
// cones are not simplified across each other, so that each answers its own.
#pragma once

#include "mcc/mcc_cone.h"
#include "petri/petri_net.h"

#include <vector>

mcc_cone_set_t mcc_one_safe_cones(const petri_net_t& net);

mcc_cone_set_t mcc_quasi_liveness_cones(const petri_net_t& net);

// OneSafe from which of its cones are coverable: TRUE when none is.
bool mcc_one_safe_answer(const std::vector<bool>& coverable);

// QuasiLiveness: TRUE when every one is.
bool mcc_quasi_liveness_answer(const std::vector<bool>& coverable);

// The working net of a net model and visible sets, and the record of a
// reduction from the working net once the rules are done.
//
// Invariant: work_net_of gives a working net exactly when the net is a
// place/transition net with an exact initial value for every place and
// weights within max_arc_weight; every transition of it then stands for
// itself, visible as the question sees it.
#pragma once

#include "petri/petri_net.h"
#include "reduce/reduce_visible.h"
#include "reduce/reduction.h"
#include "reduce/work_net.h"

#include <optional>
#include <string>

// Nothing, with the reason in `refusal`, for a net the rules do not read.
std::optional<work_net_t> work_net_of(const petri_net_t& net, const reduce_visible_t& visible, std::string& refusal);

// The record of what the rules left of the net (places and transitions
// keep their order, merged transitions come after the others).
reduction_t reduction_of(const petri_net_t& original, work_net_t& work, const reduce_visible_t& visible);

// The record of a net left as it is: every map the identity.
reduction_t identity_reduction(const petri_net_t& net, const reduce_visible_t& visible, std::string refusal);

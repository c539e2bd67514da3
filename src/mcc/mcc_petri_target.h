// A coverability target of the contest as the net model's target cones
// (petri_net.h), for the engines that read `petri_net_t::cones`: possible
// when every atom names one place and needs at most 2^32 - 1 tokens. A sum
// over several places has no such form.
//
// Invariant: the cones hold on the same markings as the union given.
#pragma once

#include "mcc/mcc_cone.h"
#include "petri/petri_net.h"

#include <optional>
#include <vector>

std::optional<std::vector<petri_cone_t>> mcc_petri_cones(const mcc_cone_set_t& cones);

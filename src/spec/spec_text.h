// A net's parts written back in the .spec syntax, for summaries and
// messages: "x >= 1, y >= 2 -> x' = x - 1, z' = z + y, y' = 0".
#pragma once

#include "spec/spec_net.h"

#include <string>

std::string spec_rule_text(const petri_net_t& net, const petri_transition_t& rule);
std::string spec_cone_text(const petri_net_t& net, const petri_cone_t& cone);
// "x = 1, y >= 0, ..." for every place listed in init; "(none)" if none.
std::string spec_init_text(const petri_net_t& net);

// When a transition of a net is enabled: every guard holds (place >= count)
// and every place with a negative constant -c holds at least c tokens, the
// net model's firing rule. For a place/transition net that is "m >= pre".
// Being enabled is upward closed: the cone of the transition's needs.
//
// Invariant: the cone has one-place atoms only, one per place, sorted by
// place, with the largest of the place's needs; no atom of count 0.
#pragma once

#include "mcc/mcc_cone.h"
#include "petri/petri_net.h"

// The markings in which the transition is enabled.
mcc_cone_t mcc_enabling_cone(const petri_net_t& net, unsigned transition);

bool mcc_enabled(const petri_net_t& net, unsigned transition, const mcc_marking_t& marking);

// Transitions that change nothing.
//
// Condition: t is not visible and puts back on every place what it takes
// (pre = post: every update constant 0).
//
// Why: firing t leaves the marking as it was, so the reachable markings
// of the net without t are those with it, and a run of the original net
// with t left out reaches the same marking.
//
// Runs: a run of the reduced net is one of the original. Certificates: t's
// change is 0, so every place weighting keeps it.
#pragma once

#include "reduce/work_net.h"

// Returns how many transitions it removed.
unsigned remove_neutral_transitions(work_net_t& net);

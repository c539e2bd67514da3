// Transitions that are copies of another.
//
// Condition: t is not visible and another transition u that is kept has
// the same pre and post (the same guards and the same updates).
//
// Why: t and u are enabled in the same markings and lead to the same
// marking, so replacing every firing of t by one of u in a run of the
// original net gives a run that reaches the same marking: the net without
// t reaches exactly the markings it reached with t.
//
// Runs: a run of the reduced net is one of the original (it fires u).
// Certificates: t's change equals u's, so a weighting that keeps u keeps t.
// Of a group of copies every visible one is kept, and the first when none
// is visible.
#pragma once

#include "reduce/work_net.h"

// Returns how many transitions it removed.
unsigned remove_duplicate_transitions(work_net_t& net);

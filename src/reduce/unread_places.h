// Places that no transition reads.
//
// Condition: p is not visible and no transition needs a token from it
// (pre(p) = 0 for every transition: no guard, no decrement).
//
// Why: whether a transition is enabled, and what it changes elsewhere,
// never depends on p; removing p leaves the markings of the other places
// and every transition's enabledness as they were along every run.
//
// Runs: unchanged (p's count at the end of a carried-back run is whatever
// it is; no question sees it). Certificates: p weighs 0.
#pragma once

#include "reduce/work_net.h"

// Requires an index; returns how many places it removed.
unsigned remove_unread_places(work_net_t& net);

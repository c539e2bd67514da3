// Places whose count no transition changes.
//
// Condition: every transition that reads or writes p takes from p exactly
// what it puts back (pre(p) = post(p)).
//
// Why: then p holds its initial count m0(p) in every reachable marking. A
// transition needing pre(p) > m0(p) is never enabled and is removed
// (whether p is visible or not). If p is not visible, it is removed: for
// every other transition pre(p) <= m0(p), so its guard on p always holds,
// and dropping p changes neither when a transition is enabled nor the
// marking of any other place.
//
// Runs: unchanged. Certificates: p weighs 0 (no transition changes it);
// the transitions removed as never enabled are carried as dead ones with
// no empty place to raise (carry_weights fails when one of them would
// raise the weighted sum).
#pragma once

#include "reduce/work_net.h"

// Requires an index; returns how many places and transitions it removed.
unsigned remove_constant_places(work_net_t& net);

// The invariant certificate built from the forward search's reached states:
// states with arbitrarily many threads in their unbounded locals (omega
// states), closed here under single transitions of the system as its file
// states it. The forward search crosses shared states that are mere
// pass-through points inside one step and never stores states there, so the
// closure adds those.
//
// Invariant of the witness returned: its states' downward closure holds the
// reached states, is closed under every transition and covers no target;
// only the largest states are listed, sorted.
#pragma once

#include "check/tts_system.h"
#include "check/witness.h"
#include "evidence/handover.h"

#include <functional>
#include <optional>
#include <vector>

// The invariant made of `reached`, or nothing when the closure covers the
// target or grows far beyond what pass-through points explain (the states
// were not closed), or when `stop` returned true.
std::optional<witness_t> forward_invariant(const tts_system_t& sys, const witness_problem_t& p,
                                           const std::vector<path_state_t>& reached, const std::function<bool()>& stop);

// The evidence checker: decides whether a witness is sound evidence for its
// verdict on a system. It is deliberately plain and shares no search code
// with the engines: it replays transitions on global states (concrete ones,
// or with omega locals standing for any number of threads) and compares
// multisets, nothing else.
#pragma once

#include "check/tts_system.h"
#include "check/witness.h"

#include <optional>
#include <string>

// Successor of `c` under `t`, or nothing when `t` is not enabled in `c`.
std::optional<global_state_t> apply_transition(const tts_transition_t& t, const global_state_t& c);
// a <= b: the same shared state and the locals of a a sub-multiset of b's.
bool covered_by(const global_state_t& a, const global_state_t& b);

// Empty when `w` is sound evidence of its verdict for its problem on `sys`;
// otherwise the first reason why not. Throws work_stopped_t once `stop`
// holds (asked every 4096 units of work: a transition replayed, a state
// compared), never a reason: a check cut short says nothing.
std::string check_witness(const tts_system_t& sys, const witness_t& w, const stop_fn_t& stop = {});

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
#include <vector>

// Successor of `c` under `t`, or nothing when `t` is not enabled in `c`.
std::optional<global_state_t> apply_transition(const tts_transition_t& t, const global_state_t& c);
// a <= b: the same shared state and the locals of a a sub-multiset of b's.
bool covered_by(const global_state_t& a, const global_state_t& b);

// How the walk of a basis certificate's predecessors through its transit
// shared states ended (check_witness refuses every fault).
enum class transit_fault_t {
    none,
    not_closed,    // a predecessor lies above no basis or ruled state and is at no transit shared state
    below_initial, // a predecessor followed through lies below an initial state
    too_deep,      // a chain of them longer than the transit shared states
    internal,      // a computed predecessor does not lead to its state
};

struct transit_walk_t {
    // The predecessors followed, in the order the walk met them; with
    // below_initial, the one below an initial state comes last.
    std::vector<global_state_t> followed;
    transit_fault_t fault = transit_fault_t::none;
    std::string reason; // the refusal, when there is a fault
};

// The walk that check_witness makes for a basis certificate `w` whose
// states and transit shared states lie within `sys`: every predecessor of a
// basis state, and of a state followed, either lies above a basis or ruled
// state or is followed (once) when it sits at a transit shared state; it
// stops at the first fault.
transit_walk_t walk_transit_predecessors(const tts_system_t& sys, const witness_t& w);

// Empty when `w` is sound evidence of its verdict for its problem on `sys`;
// otherwise the first reason why not. Throws work_stopped_t once `stop`
// holds (asked every 4096 units of work: a transition replayed, a state
// compared), never a reason: a check cut short says nothing.
std::string check_witness(const tts_system_t& sys, const witness_t& w, const stop_fn_t& stop = {});

// Single transitions between concrete global states of a system as its file
// states it, in both directions: the state a transition leads to, and the
// minimal states from which it leads to a state covering a given one, each
// a walk over the states' distinct locals (see locals.h).
#pragma once

#include "check/tts_system.h"
#include "check/witness.h"

#include <optional>
#include <vector>

// The state that `t` fired in `c` leads to, or nothing when `t` is not
// enabled in `c`.
std::optional<global_state_t> concrete_successor(const tts_transition_t& t, const global_state_t& c);

// Whether every shared state and local of `x` lies within `sys`.
bool within_system(const tts_system_t& sys, const global_state_t& x);

// States by shared state, then locals: an order for sets and sorted lists.
struct state_less {
    bool operator()(const global_state_t& a, const global_state_t& b) const
    {
        return a.shared != b.shared ? a.shared < b.shared : a.locals < b.locals;
    }
};

// Whether `s` lies below an initial state of `p`: the initial shared state
// and every thread in the initial local (one thread at most when single).
bool below_initial(const global_state_t& s, const witness_problem_t& p);

// Replaces `out` by the minimal states from which `t` leads to a state
// covering `covered`.
void minimal_predecessors(const tts_transition_t& t, const global_state_t& covered, std::vector<global_state_t>& out);

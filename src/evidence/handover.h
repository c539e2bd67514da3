// What the engines hand over to the evidence search: the forward search's
// path to the target, the states it reached, and the minimal states the
// backward search expanded. The engines fill it, the driver passes it on
// after they have ended; none of it changes the evidence's answer, it only
// guides the searches that find it (see search_evidence.h).
//
// Invariant: all of it is empty unless `keep` was set before the engines
// started; `path` is empty unless the last forward search covered the
// target; `reached` and `backward_states` are empty unless the search that
// fills them explored every state without showing the target coverable. Each engine writes only its
// own members, so the two may run at the same time.
#pragma once

#include "check/witness.h"

#include <vector>

// A state of the forward search: the shared state, the bounded threads per
// local and the unbounded locals (ascending, no repeats), which stand for
// arbitrarily many threads each.
struct path_state_t {
    unsigned shared = 0;
    thread_counts bounded;
    std::vector<unsigned> unbounded;
    int accel_from = -1; // on a path: the earlier path state this one was accelerated against; -1: none
};

struct evidence_handover_t {
    // Set before the engines start: keep `path`, `reached` and
    // `backward_states` (they can be large, and only evidence needs them).
    bool keep = false;
    // The forward search's path to the target, from the initial state to the
    // covering state.
    std::vector<path_state_t> path;
    // Every state the forward search reached when it explored all of them
    // without covering the target. Their downward closure is closed under
    // the search's successor steps.
    std::vector<path_state_t> reached;
    // The minimal states of a backward search whose work set ran empty
    // without showing the target coverable, except the roots it never
    // expanded.
    std::vector<global_state_t> backward_states;
    // With `backward_states`: the shared states at which the backward search
    // stores no state but follows predecessors through to the next ones.
    std::vector<unsigned> transit;
};

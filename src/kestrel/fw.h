// The forward search: explores the forward-reachable states from the
// initial state, accelerating along the way, checks every new state against
// the target, and fills the projection store (handing new projections to the
// backward search when `publish` is set). It ends when no state is left,
// the target is covered, the backward search is done, the execution state
// changes, or every successor gets blocked; then it runs the finish protocol,
// prints the "Forward statistics:" block and frees its states.
#pragma once

#include "core/lowerset.h"
#include "core/ostate.h"
#include "core/priority_set.h"
#include "kestrel/net.h"

#include <vector>

// A state of the forward search's path to the target: the shared state, the
// bounded locals (ascending, with repeats) and the unbounded ones.
struct fw_trace_state_t {
    unsigned shared = 0;
    std::vector<unsigned> bounded;
    std::vector<unsigned> unbounded;
    int accel_from = -1; // index of the path state this one was accelerated against; -1: none
};

// The path of the last forward search that covered the target, from the
// initial state to the covering state; empty when it did not. Written by
// the forward search, read after it has ended.
extern std::vector<fw_trace_state_t> fw_target_path;

// When set (before the search starts), a forward search that explores every
// state without covering the target leaves its reached states in
// `fw_reached_states`, which is empty otherwise. Their downward closure is
// closed under the search's successor steps: the evidence of a safe verdict
// is built from them.
extern bool fw_keep_reached;
extern std::vector<fw_trace_state_t> fw_reached_states;

void do_fw_bfs(Net* net, unsigned acc_bound, lowerset_vec* store, mu_list* out, bool publish,
               unordered_priority_set<OState const*>::order_t order);

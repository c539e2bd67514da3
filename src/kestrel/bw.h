// The backward search: from the minimal multisets of at most k threads not
// known to be coverable (the complement's frontier) and from the target, it
// grows search trees of minimal predecessors, keeping only minimal states.
// A predecessor below the initial state, already k-covered, or below a
// state known to be coverable prunes every tree above it; pruning the
// target's tree shows the target coverable (`bw_safe` becomes false). When
// the work set runs empty with `bw_safe` still true, the stored states form
// an upward-closed set that holds the target, is closed under predecessors
// and misses the initial state: the target is not coverable.
#pragma once

#include "core/bstate.h"
#include "core/complement.h"
#include "core/priority_set.h"
#include "kestrel/net.h"

#include <iosfwd>
#include <vector>

// Runs the backward search to its end, then the finish protocol and the
// statistics block. `replay` (a trace read earlier, or empty) fixes the
// first states taken; `ignore_fw` keeps the search going after the forward
// search has finished. k is carried by C and not used here.
void Pre2(Net* net, unsigned k, unordered_priority_set<BState const*>::order_t order, complement_vec_t* C,
          std::vector<BState> const& replay, bool ignore_fw);

// A minimal state of the backward search: its shared state and locals
// (ascending, with repeats).
struct bw_state_copy_t {
    unsigned shared = 0;
    std::vector<unsigned> locals;
};

// When set (before the search starts), a backward search whose work set
// runs empty with the target not shown coverable leaves its minimal states
// in `bw_final_states` (empty otherwise), except the sleeping roots, which
// were never expanded: the evidence of a safe verdict is built from them.
extern bool bw_keep_store;
extern std::vector<bw_state_copy_t> bw_final_states;

// The "Backward statistics:" block from the current counters.
void print_backward_statistics(std::ostream& os, bool finished_first);

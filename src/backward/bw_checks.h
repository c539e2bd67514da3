// Consistency checker of the whole backward-search bookkeeping, run between
// two iterations of the search loop. It recomputes by brute force what the
// incremental structures promise:
//  - M is a minimal antichain, O and D maximal ones; M and N are disjoint;
//    O is exactly the set of maximal elements of N;
//  - every state sits in exactly the stores its status says (pending: M and
//    W or W_deferred unless sleeping; processed: M only; blocked and
//    processed_blocked: N only), W holds each state at its own priority;
//  - the blocking graph is mirrored, runs from smaller to larger live
//    states, leaves M states unblocked, gives every N state a blocker, and
//    reaches every N state from every M state below it;
//  - the search tree is mirrored over live states, every state's root is a
//    live root, every non-root has a parent, every upper set belongs to a
//    root and holds only live states of that root's tree or linked below it;
//  - only roots sleep, and only roots that no live state needs: unlinked in
//    the search trees and below no awake blocked state;
//  - no relation tag or new-state marker survives an iteration, no candidate
//    is left over, and retired states are cut off from everything.
#pragma once

#include "backward/bw_stores.h"

#include <string>

// The first violation found, or an empty string.
std::string check_backward_stores(const bw_stores_t& st);

// Aborts with the violation on standard error when there is one.
void assert_backward_stores(const bw_stores_t& st);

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
#include "model/net.h"

#include <vector>

// When `keep` is set, the search hands over (evidence_handover,
// coordination.h) its path to the target when it covers it, and every
// state it reached when it explored all of them without covering the
// target. It clears both when it starts.
void do_fw_bfs(Net* model, unsigned acc_bound, lowerset_vec* store, mu_list* out, bool publish,
               unordered_priority_set<OState const*>::order_t order);

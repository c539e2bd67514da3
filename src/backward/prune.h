// Classification of predecessors, pruning and wake-up in the backward
// search.
//
// A candidate predecessor is kept when it is minimal among the candidates
// and not above a state of its own tree's upper set; a kept one is either
// new or an existing state of another tree. When a root is known to be
// coverable its tree is pruned: states shared with other trees move there,
// larger states the removed ones blocked are woken, and the complement is
// told that a small root is covered, which may create new roots.
#pragma once

#include "backward/bw_stores.h"
#include "core/cmb_node.h"
#include "model/net.h"

// Keeps the candidates worth keeping (tagging each with 1 + its relation to
// `src->us` in `fl`), replaces those equal to a stored state of another
// tree by that state, and marks the new ones with the new-state marker.
void clean_replace_and_mark(bstate_t src, pred_list_t& preds, vec_antichain_t& M, non_minimals_t& N, pending_t& W,
                            Net& model);

// Whether some candidate is globally minimal; wakes the sleeping states
// that block the others (used with deferral).
bool check_global_minimal_and_wake_up(pred_list_t& preds, vec_antichain_t& M, pending_t& W, Net& model);

// Removes z's subtree from the search and returns the number of states it
// deleted. States held by D, and the search target, stay alive (retired).
unsigned prune(bstate_t z, bw_stores_t& st);

// The states E, evicted from `src->us` by a smaller new predecessor, lose
// their parents in src's tree; those of src's tree are pruned with their
// subtrees. Returns the number of states the prunes deleted.
unsigned local_detach(bstate_t src, bstate_ptr_set_t const& E, bw_stores_t& st);

// s leaves M: every state it blocks loses that blocker, and those left
// without one become minimal again.
void wake_up(bstate_t s, vec_antichain_t& M, non_minimals_t& N, vec_antichain_t& O, pending_t& W);

// One hand-over entry of the forward search: a stored minimal state equal to
// the projection (shared, n) is covered, so its tree is pruned.
void forward_prune(unsigned shared, cmb_node const& n, bw_stores_t& st);

// The state x has a coverable predecessor: every root it was reached from is
// pruned. Returns whether the search target was among them (then `bw_safe`
// is cleared and the coverability message written).
bool backward_prune(bstate_t x, bw_stores_t& st, Net& model);

// Maintenance of the two graphs of the backward search besides its
// antichains.
//
// Blocking graph: every globally non-minimal state is linked to nearby
// smaller states that make it non-minimal (`bl->blocked_by`), and every
// state to the larger ones it blocks (`bl->blocks`); the two sets mirror
// each other, edges run from a smaller to a larger state, and no edge a->b
// is added when b is already reachable from a through the states an
// operation looks at. When a state leaves, its neighbours are reconnected,
// so a larger state learns at once whether it became minimal again.
//
// Search tree: `nb->pre`/`nb->suc` link kept predecessors to the state they
// were found for; `nb->src` names the root, whose `us` holds the locally
// minimal states of its tree. Deferred states wait, `pending`, outside the
// work set until the next pruning step re-adds them.
#pragma once

#include "backward/bw_stores.h"

// Links x between the states reachable below it from L and those reachable
// above it from G. True when some upper neighbour x received is not
// sleeping.
bool enqueue(bstate_ptr_set_t const& L, bstate_ptr_set_t const& G, bstate_t x);
bool enqueue(bstate_t s, bstate_ptr_set_t const& G, bstate_t x);

// Removes x (which has a lower neighbour) from the blocking graph and links
// its lower neighbours to its upper ones where no other path joins them.
void dequeue(bstate_t x);

// Puts x off: `pending`, into `deferred`, a root losing its upper set; the
// new candidates are deleted, the states of other trees kept as they are.
void defer_state(bstate_t x, pred_list_t& preds, W_deferred_t& deferred);

// Pushes every deferred state back into W (a root with a fresh upper set
// holding just itself) and empties `deferred`.
void readd_deferred(pending_t& W, W_deferred_t& deferred);

// Takes s out of the stores its status puts it in, before it is pruned.
void global_clean_up(bstate_t s, vec_antichain_t& M, non_minimals_t& N, vec_antichain_t& O, pending_t& W,
                     W_deferred_t& deferred);

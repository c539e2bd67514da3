// Predecessor computation of the backward search: the minimal states from
// which one thread or broadcast transition leads into the upward-closed set
// of a backward state.
//
// Predecessors that land in a pass-through shared state (not kept, see
// Net::kept) are expanded further inside the same call, a run of equal
// moves at once (backward_runs.h), so every returned state lies in a kept
// shared state. The result holds fresh bare states,
// distinct by content, owned by the caller.
#pragma once

#include "backward/backward_runs.h"
#include "core/bstate.h"
#include "model/net.h"

#include <unordered_set>

typedef std::unordered_set<BState const*, husher_p, eqstr_p> Breached_p_t;

// Never changes x; may fill the kept-shared-state cache of `model`. Writes its
// notes to `preinf`. A run of equal moves through pass-through shared
// states is undone in one step (backward_runs.h; move by move while
// `preinf` writes); `runs` keeps the runs met, for the search (the first
// form keeps them for the one call). A run that reaches its limit or is
// stopped (execution state) returns early with part of the predecessors,
// which the caller drops.
Breached_p_t Pre(BState const& x, Net& model, backward_runs_t& runs);
Breached_p_t Pre(BState const& x, Net& model);

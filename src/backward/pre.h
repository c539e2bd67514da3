// Predecessor computation of the backward search: the minimal states from
// which one thread or broadcast transition leads into the upward-closed set
// of a backward state.
//
// Predecessors that land in a pass-through shared state (not kept, see
// Net::kept) are expanded further inside the same call, so every returned
// state lies in a kept shared state. The result holds fresh bare states,
// distinct by content, owned by the caller.
#pragma once

#include "core/bstate.h"
#include "model/net.h"

#include <unordered_set>

typedef std::unordered_set<BState const*, husher_p, eqstr_p> Breached_p_t;

// Never changes x; may fill the kept-shared-state cache of `model`. Writes its
// notes to `preinf`.
Breached_p_t Pre(BState const& x, Net& model);

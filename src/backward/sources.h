// Two walks over the backward search trees that serve pruning.
//
// `sources` climbs from a state towards the roots along `nb->suc`: it
// returns the roots the state was reached from and records every non-root
// state on the way as coverable in D (kept maximal). `local_capture` turns
// a state into the root of the part of its old tree that hangs below it,
// moving that part into the new root's upper set.
#pragma once

#include "core/antichain.h"
#include "core/bstate.h"

// Every state reachable from s through `suc` is visited once; s itself
// counts.
bstate_ptr_set_t sources(bstate_t s, vec_antichain_t& D);

// r has just been made a root (`is_source` set, `us` a new empty upper set).
// The states below r in its old tree (followed through `pre` while they
// share r's old root) move to r's tree and upper set.
void local_capture(bstate_t r);

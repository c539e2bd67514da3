// Forward successors and acceleration.
//
// `Post` applies every enabled thread and broadcast transition to a forward
// state. Successors in a shared state that is not kept (a pass-through point
// with one way in, one way out and no horizontal move) are expanded further
// within the same call, a run of equal moves at once (forward_runs.h), so
// every returned state has a kept shared state; each returned state has
// already been projected into the projection store.
// `accel` turns into omega every local whose count grew from an ancestor to
// a successor covering it; `accelerate` is the bounded walk over the
// ancestors that calls it.
#pragma once

#include "core/lowerset.h"
#include "core/ostate.h"
#include "forward/forward_runs.h"
#include "model/net.h"

// The successors of s, fresh heap states owned by the caller (parent and
// accel_from null, depth 0, not marked projected), each projected into the
// store with the bound `kfw`. s is not changed; when it is marked
// `projected`, the projections it shares with a successor are not looked up
// again. With `publish`, projections new to the store are handed over
// through `out`. A run of equal moves through pass-through shared states is
// crossed in one step (forward_runs.h); `runs` keeps the runs met, for the
// search (the first form keeps them for the one call). A run that reaches
// its limit or is stopped (execution state) returns early with part of
// the successors, which the caller drops.
ostate_set_t Post(const OState* s, Net& model, lowerset_vec& store, mu_list& out, bool publish, forward_runs_t& runs);
ostate_set_t Post(const OState* s, Net& model, lowerset_vec& store, mu_list& out, bool publish);

// Accelerates t against its ancestor anc when anc <= t and anc != t: every
// local of t.bounded occurring more often than in anc becomes unbounded.
// Returns whether anc was below t.
bool accel(const OState* anc, OState* t);

// For a successor t of the expanded state s: compares t with at most
// `acc_bound` ancestors starting at s, never with `root` (the initial state
// of the search) and never across a state reached by a broadcast, and
// accelerates against the first one below t. Successors reached by a
// broadcast are left alone.
void accelerate(OState* t, const OState* s, const OState* root, unsigned acc_bound);

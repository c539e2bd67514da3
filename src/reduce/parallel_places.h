// Places that follow another place at a fixed distance (parallel places,
// and a shifted form of them): implicit places of the simplest kind.
//
// Condition: q is not visible, and another place p that is kept has
// - the same change as q under every transition (C_t(q) = C_t(p) for all
//   t, not all 0),
// - no more initial tokens: d = m0(q) - m0(p) >= 0,
// - for every transition t that reads q: pre(t,q) <= pre(t,p) + d.
//
// Why: m(q) - m(p) = d in every reachable marking (both change alike from
// the initial marking). Whenever t's other inputs are there, m(p) >=
// pre(t,p), so m(q) = m(p) + d >= pre(t,q): q never keeps a transition
// from firing. The net without q therefore has the same runs, and its
// markings are the original ones without q. Several places removed in one
// pass each follow a kept place: following is transitive (the distances
// and the weight bounds add up).
//
// Runs: unchanged. Certificates: q weighs 0 (the other columns are the
// original ones without q's entry).
#pragma once

#include "reduce/work_net.h"

// Requires an index; returns how many places it removed.
unsigned remove_parallel_places(work_net_t& net);

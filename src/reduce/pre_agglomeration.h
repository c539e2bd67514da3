// Pre-agglomeration: a transition that only fills a place, fired late, just
// before each transition that takes the tokens, and merged with it.
//
// Condition, for a place p, a weight w >= 1 and a transition h:
// - p is not visible and has no initial token;
// - h is the only transition that puts tokens on p, puts w there and
//   nothing anywhere else (post(h) = w on p), takes nothing from p and is
//   not visible;
// - every other transition that touches p is an output f: takes w from p,
//   puts nothing on it, is not visible; there is at least one;
// - every place h takes from is neither visible nor read by a visible
//   transition.
// Then h, p and the outputs are replaced by one transition h.f per output,
// with pre(h.f) = pre(h) + pre(f) without p and post(h.f) = post(f).
//
// Why: (1) a run of the reduced net is a run of the original with each h.f
// fired as h then f: h puts the w tokens f takes from p, and h takes
// nothing f needs (pre(h.f) holds both). (2) Take a run of the original
// and number the firings of h (a_1, a_2, ...) and of outputs (c_1, ...); p
// starts empty, so c_i comes after a_i. Moving each a_i, in order of i, to
// right before c_i keeps the run firable: the transitions it moves over
// find w fewer tokens on p (only outputs read p, and each earlier output
// is already right after its own a_j) and pre(h) more tokens on h's
// inputs, which only enables more; right before c_i the marking is the
// original one there plus pre(h), so h can fire. Firings of h with no
// output after them are dropped; the marking reached then differs only on
// h's inputs and on p, which are invisible and read by no visible
// transition. So both nets have the same projections of their reachable
// markings onto the visible places, with the same visible transitions
// enabled.
//
// Runs: h.f stands for the word of h followed by the word of f.
// Certificates: given weights y of the reduced net, y . C(h.f) =
// -y . pre(h) + y . C(f) (off p) <= 0, so y(p) = y . pre(h) / w (y scaled
// by w where it does not divide; y >= 0 on h's invisible inputs) gives
// y . C(h) = 0 and y . C(f) <= 0. The step is logged as an agglomeration
// whose one list of arcs is pre(h) (reduce_step.h).
#pragma once

#include "reduce/work_net.h"

// Requires an index; returns how many places it agglomerated. Each
// transition takes part in at most one agglomeration per call.
unsigned pre_agglomerate_places(work_net_t& net);

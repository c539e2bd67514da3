// Post-agglomeration: a place whose tokens only pass through to
// transitions that need nothing else, merged away.
//
// Condition, for a place p and a weight w >= 1:
// - p is not visible and has no initial token;
// - every transition that touches p is either an input h (puts w on p,
//   takes nothing from it) or an output f (takes w from p, puts nothing on
//   it), and there is at least one of each;
// - every output f takes tokens from p alone (pre(f) = w on p, nothing
//   else), is not visible, and every place it puts tokens on is neither
//   visible nor read by a visible transition;
// - there is one input or one output (so the net does not grow).
// Then p, its inputs and its outputs are replaced by one transition h.f
// per input h and output f, with pre(h.f) = pre(h) and post(h.f) =
// post(h) without p, plus post(f).
//
// Why: (1) every run of the reduced net is a run of the original with each
// h.f fired as h then f (f needs only the w tokens h just put on p), and
// the two reach the same marking, p empty. (2) Take a run of the original
// net and number the firings of inputs (a_1, a_2, ...) and of outputs
// (c_1, c_2, ...) in order; since p starts empty and only they change it,
// c_i comes after a_i. Moving each c_i to right after a_i, in order of i,
// keeps the run firable: the transitions it moves over do not read p (only
// outputs do, and the earlier ones were moved already), and they find the
// same marking except w fewer tokens on p and f's outputs already there,
// which only enables more (f has no other input). The moved run fires each
// output right after an input: it is a run of the reduced net, reaching
// the same marking. (3) A marking of the original with k·w tokens on p
// (k firings pending) leads, by firing any output k times, to one of the
// reduced net that differs only on the outputs' places, which are
// invisible and read by no visible transition: the same visible
// projection and the same enabled visible transitions. With (1) and (2),
// the projections of the reachable markings onto the visible places, with
// the visible transitions enabled, are the same for both nets. h.f is
// enabled exactly when h is: a visible h stays visible as h.f.
//
// Runs: h.f stands for the word of h followed by the word of f.
// Certificates: given weights y of the reduced net (y . C(h.f) <= 0 for
// every h and f), the weight y(p) = max_f y . post(f) / w (y scaled by w
// where it does not divide) gives y . C(f) = y . post(f) - w y(p) <= 0 and,
// as C(h) = C(h.f) - post(f) + w on p, y . C(h) = y . C(h.f*) <= 0 for an f*
// of largest y . post(f*). The step logs p, w and each output's post.
#pragma once

#include "reduce/work_net.h"

// Requires an index; returns how many places it agglomerated. Each
// transition takes part in at most one agglomeration per call.
unsigned agglomerate_places(work_net_t& net);

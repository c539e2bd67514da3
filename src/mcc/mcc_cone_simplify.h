// Simplification of cones and unions of cones without changing the set of
// markings they hold: implied atoms dropped from a cone, false cones and
// cones that lie within another dropped from a union.
//
// Implication is decided from below: the tokens a cone forces onto a set
// of places are at least the counts of any of its atoms over pairwise
// disjoint subsets. That bound is sound but not always the largest, so a
// simplified union may keep a cone another one contains; it never drops a
// marking.
#pragma once

#include "mcc/mcc_cone.h"

#include <cstdint>
#include <vector>

// A number of tokens every marking of the cone puts on the places together.
std::uint64_t mcc_forced_tokens(const mcc_cone_t& cone, const std::vector<unsigned>& places);

// Whether the cone holds on no marking (an atom over no places needs tokens).
bool mcc_cone_is_false(const mcc_cone_t& cone);

// Whether every marking of `inner` lies in `outer` (only ever true when it
// does).
bool mcc_cone_within(const mcc_cone_t& inner, const mcc_cone_t& outer);

// Drops atoms of count 0 and atoms implied by the others; sorts the atoms.
void mcc_simplify_cone(mcc_cone_t& cone);

// Simplifies each cone, drops false ones and every cone within another
// (of equal cones the first stays); the order of the rest is kept.
void mcc_simplify_cones(mcc_cone_set_t& cones);

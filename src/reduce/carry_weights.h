// Certificates of the state equation carried back from a reduced net to
// the original one.
//
// Both kinds of certificate of src/relax/petri_equation.h rest on place
// weights y with y . C_t <= 0 for every transition t: a refutation's
// y = u + A^T z (u >= 0, z >= 0), a bound's y >= 0. Given such y for the
// reduced net (one entry per reduced place, any sign), carry_weights gives
// a factor k >= 1 and weights a >= 0 on original places with no initial
// token such that Y = k·y (extended by 0 to the removed places) + a has
// Y . C_t <= 0 for every transition t of the original net. Hence, with
// a.m0 = 0 and no visible place of the question among those only a names:
// - a refutation (u, z) of the reduced net gives the refutation
//   (k·u + a, k·z) of the original: y . m0 scales by k, as z . b does;
// - a bound certificate (y, scale s, bound b) gives (k·y + a, scale k·s)
//   with the same bound b.
// Per step, in reverse (reduce_step.h): removed places weigh 0; an
// agglomerated place p weighs max_j Y . outputs[j] / w (post_agglomeration.h,
// pre_agglomeration.h; Y scaled by w where that does not divide);
// transitions removed as dead
// are made up for by raising the weights of the empty places they take
// from, a few passes at most. The result is checked on the original net
// with exact arithmetic, so what is returned always holds; nothing is
// returned when a dead transition cannot be made up for (the original's
// equation may then prove less: the answer is to be proved again on the
// original net, or with the dead transitions' proof beside it) or a number
// leaves 64 bits.
#pragma once

#include "petri/petri_net.h"
#include "reduce/reduction.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

typedef std::vector<std::pair<unsigned, std::int64_t>> weights_t; // ascending by place

struct carried_weights_t {
    std::int64_t factor = 1; // k
    weights_t added;         // a: ascending by original place, positive entries, on places with m0 = 0
};

std::optional<carried_weights_t> carry_weights(const petri_net_t& original, const reduction_t& r,
                                               const weights_t& reduced_weights);

// Whether Y = k·y + a has Y . C_t <= 0 for every transition of the net and
// a is non-negative on places with no initial token (y by original
// place): the check carry_weights makes before it answers.
bool weights_hold(const petri_net_t& original, const weights_t& y, const carried_weights_t& c);

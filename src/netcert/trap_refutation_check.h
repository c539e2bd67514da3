// The check of a refutation strengthened with traps, on a place/transition
// net as the net model holds it (guards and constants), independent of the
// solver and of the code that found it.
//
// The claim: no reachable marking m satisfies every constraint
// `sum c_p m_p >= b`. The certificate: place weights u >= 0, one weight
// z_i >= 0 per constraint, and traps Q with weights w_Q >= 0. It holds when
//  - the net has no origins (transfers) and an exact initial value on
//    every place, so that every reachable m is m0 + C x with x >= 0;
//  - each Q is a trap: every transition that needs a token on a place of Q
//    (a guard there, or a decrement) leaves at least one token on a place
//    of Q (its need there plus its constant positive), and m0 marks Q;
//    then sum_Q m >= 1 on every reachable marking;
//  - y = u + sum z_i c_i + sum w_Q 1_Q has y . C_t <= 0 for every t, so y . m
//    never grows along a run, and sum z_i b_i + sum w_Q > y . m0: a marking
//    meeting the constraints has y . m >= sum z_i b_i + sum w_Q > y . m0.
// Every sum is exact: 128-bit integers whose overflow refuses the
// certificate.
#pragma once

#include "petri/petri_net.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// sum coefficient * m[place] >= bound
struct net_linear_constraint_t {
    std::vector<std::pair<unsigned, std::int64_t>> terms;
    std::int64_t bound = 0;
};

struct trap_refutation_certificate_t {
    std::vector<std::pair<unsigned, std::int64_t>> place_weights; // u
    std::vector<std::int64_t> constraint_weights;                 // z, one per constraint
    std::vector<std::vector<unsigned>> traps;                     // each ascending
    std::vector<std::int64_t> trap_weights;                       // w, one per trap
};

// Empty when the certificate proves that no reachable marking of `net`
// satisfies all of `constraints`; otherwise the first reason why not.
std::string trap_refutation_error(const petri_net_t& net, const std::vector<net_linear_constraint_t>& constraints,
                                  const trap_refutation_certificate_t& c);

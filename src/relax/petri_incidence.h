// The incidence of a place/transition net as the state equation reads it:
// per transition its change of the marking and the tokens it needs, and
// the initial marking. Only nets without origins (transfers) and with an
// exact initial value on every place have one (`linear_net`).
//
// Invariant: every place index is below `places`; each list is ascending
// by place with no zero entry; `m0` has one entry per place; `needs` is
// empty or has one entry per transition, as `change` has.
#pragma once

#include "petri/petri_net.h"

#include <cstdint>
#include <utility>
#include <vector>

typedef std::vector<std::pair<unsigned, std::int64_t>> place_weights_t; // ascending by place

// The incidence of the net: per transition its change of the marking.
struct petri_incidence_t {
    unsigned places = 0;
    std::vector<place_weights_t> change; // per transition, ascending by place, no zero entry
    std::vector<std::int64_t> m0;        // the initial marking
    // Per transition, the tokens it needs to fire on each place (the larger
    // of its guard and its decrement), ascending by place, no zero entry;
    // what traps are computed from. Empty: not known, and taken as the
    // decrements alone (every trap found so is a trap of the net too).
    std::vector<place_weights_t> needs;
};

// False when the net has origins or an initial value "at least": the state
// equation then says nothing here.
bool linear_net(const petri_net_t& net);
// Requires linear_net(net).
petri_incidence_t incidence_of(const petri_net_t& net);


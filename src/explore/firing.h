// Firing a compiled transition on a marking held in place, and taking the
// firing back: the exploration and the walks fire every successor into one
// working marking and restore it after.
//
// Firing adds the constants, then moves every origin's tokens (after the
// constants) to its destination, all origins at once: each origin ends with
// what the transfers bring it, 0 when none. A count that would exceed the
// largest tokens_t is never wrapped: the firing is refused and the marking
// left as it was.
//
// Invariant of firing_buffers_t: `saved` holds net.max_touched counts and
// `moving` net.max_transfers; after a successful fire_in_place, `saved`
// holds the counts the touched places had before, in touched order.
#pragma once

#include "explore/explore_net.h"

#include <vector>

struct firing_buffers_t {
    std::vector<tokens_t> saved;
    std::vector<tokens_t> moving;

    explicit firing_buffers_t(const explore_net_t& net) : saved(net.max_touched), moving(net.max_transfers) {}
};

// Fires t, which must be enabled in m. False, with m unchanged, when a count
// would overflow.
bool fire_in_place(const explore_net_t& net, unsigned t, tokens_t* m, firing_buffers_t& b);

// Takes back the last successful fire_in_place of t on m.
void unfire(const explore_net_t& net, unsigned t, tokens_t* m, const firing_buffers_t& b);

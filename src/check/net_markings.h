// Markings of a net as the checker steps through them, by the net's own
// firing rule and nothing of the engines: a transition fires when its guards
// hold and every place with a negative constant -c holds at least c tokens;
// it adds its constants, then moves every origin's tokens into its place.
// And the plain breadth-first enumeration of every reachable marking, by
// which the checker confirms an exploration's claims.
//
// Invariant: a marking has one count per place of its net.
#pragma once

#include "petri/petri_net.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

typedef std::vector<std::uint64_t> counts_t;

// The least initial marking; `exact` false when init leaves some place open
// ("at least", or not named).
counts_t least_initial_marking(const petri_net_t& net, bool& exact);

bool transition_enabled(const petri_transition_t& t, const counts_t& m);
// The marking after t fires in m; nothing when it cannot fire or a count
// would overflow.
std::optional<counts_t> fire_transition(const petri_transition_t& t, const counts_t& m);

// Visits every marking reachable from `initial`, breadth first, each once;
// `visit` returning false ends the enumeration. Returns the number of
// markings visited, or nothing when there are more than `limit` (or a count
// would overflow, or `stop` said so): then not every one was seen.
std::optional<std::uint64_t> visit_reachable(const petri_net_t& net, const counts_t& initial, std::uint64_t limit,
                                             const std::function<bool(const counts_t&)>& visit,
                                             const std::function<bool()>& stop = {});

// What each rule of the reductions did: how often it changed the net and
// how much it took away. Counts are over the whole fixpoint; a rule that
// adds transitions (the agglomeration) counts the difference.
//
// Invariant: one entry per rule_id_t, in that order.
#pragma once

#include <cstdint>
#include <vector>

enum class rule_id_t : unsigned {
    dead_transitions,
    constant_places,
    unread_places,
    neutral_transitions,
    duplicate_transitions,
    parallel_places,
    post_agglomeration,
    pre_agglomeration,
    count
};

constexpr unsigned rule_count = static_cast<unsigned>(rule_id_t::count);

// The rule's name as reports print it.
const char* rule_name(rule_id_t rule);

struct rule_stats_t {
    std::uint64_t applications = 0;        // places or transitions the rule acted on
    std::int64_t places_removed = 0;
    std::int64_t transitions_removed = 0;  // removed less added
    std::int64_t arcs_removed = 0;         // pre and post entries, removed less added
};

std::vector<rule_stats_t> empty_rule_stats();

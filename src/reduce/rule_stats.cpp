/*
 * Maps a rule id to the name reports print and makes the zeroed statistics table, one entry per
 * rule id.
 */
#include "reduce/rule_stats.h"

const char* rule_name(rule_id_t rule)
{
    switch (rule) {
    case rule_id_t::dead_transitions: return "dead_transitions";
    case rule_id_t::constant_places: return "constant_places";
    case rule_id_t::unread_places: return "unread_places";
    case rule_id_t::neutral_transitions: return "neutral_transitions";
    case rule_id_t::duplicate_transitions: return "duplicate_transitions";
    case rule_id_t::parallel_places: return "parallel_places";
    case rule_id_t::post_agglomeration: return "post_agglomeration";
    case rule_id_t::pre_agglomeration: return "pre_agglomeration";
    // With no default label, a compiler that warns about unhandled enumerators can point at a rule
    // that has no name here.
    case rule_id_t::count: break;
    }
    return "?";
}

std::vector<rule_stats_t> empty_rule_stats() { return std::vector<rule_stats_t>(rule_count); }

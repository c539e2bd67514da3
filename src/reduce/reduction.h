// What a reduction of a net did, with which the answers found on the
// reduced net are carried back to the original one: the reduced net, where
// each of its places and transitions comes from, which original
// transitions are never enabled, and the steps a certificate of the state
// equation has to be carried back through (reduce_step.h).
//
// Invariant: `net` keeps every visible place of the original; every index
// in the maps is in range of the net it names; `place_origin` ascends;
// every reduced transition's word is a non-empty run of original
// transitions (reduce_net in reduce.h states what the run reaches);
// `enabled_as[t]` is a reduced transition only for a visible original t
// and for every transition when `applied` is false.
#pragma once

#include "petri/petri_net.h"
#include "reduce/reduce_step.h"
#include "reduce/rule_stats.h"

#include <cstdint>
#include <string>
#include <vector>

// enabled_as: the transition is never enabled in a reachable marking.
constexpr int never_enabled = -1;
// enabled_as: the reduction says nothing of when it is enabled (an
// invisible transition).
constexpr int not_tracked = -2;

struct reduction_t {
    petri_net_t net;      // the reduced net
    bool applied = false; // false: the rules did not read this net (see `refusal`); `net` is the original
    std::string refusal;  // why the rules did not read it; empty when applied

    std::vector<unsigned> visible_places;      // of the original, ascending
    std::vector<unsigned> visible_transitions; // of the original, ascending

    std::vector<unsigned> place_origin; // per reduced place: the original place it is
    std::vector<int> place_of;          // per original place: its reduced place, or -1 (removed)
    // Per reduced transition: the original transitions a firing of it
    // stands for, in firing order.
    std::vector<std::vector<unsigned>> transition_word;
    // Per original transition: the reduced transition enabled in a
    // reduced marking exactly when it is enabled in the original marking
    // that marking stands for, never_enabled or not_tracked.
    std::vector<int> enabled_as;
    // Per original transition: 1 when it is proved never enabled in any
    // reachable marking of the original (visible or not).
    std::vector<char> dead;

    std::vector<reduce_step_t> steps; // in the order they were taken
    std::vector<rule_stats_t> stats;  // per rule, in rule_names order
    std::uint64_t work = 0;           // the work the rules took (arc visits)
    unsigned rounds = 0;              // passes over all rules
    bool stopped = false;             // the work limit or the stop ended the fixpoint early
};

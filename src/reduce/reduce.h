// Structural reductions of a net that keep the answers of the questions
// asked of it: reduce_net applies the rules (one file each, named after the
// rule, stating its condition and proof) to a fixpoint and returns the
// reduced net with the record to carry answers back (reduction.h,
// carry.h, carry_weights.h).
//
// What a question sees: the places its formulas read (a bound question its
// places, OneSafe every place) and the transitions whose enabledness it
// asks (QuasiLiveness every transition). What the reduction keeps, for the
// visible places V and transitions T:
// - the set of the reachable markings' projections onto V, each with the
//   set of transitions of T enabled in it (enabled_as), is the same for the
//   original and the reduced net; so every reachability, coverability and
//   bound question over V and T has the same answer on both;
// - every run of the reduced net, carried back (carry_run), is a run of the
//   original net from its initial marking that reaches a marking equal to
//   the reduced one on every kept place, in which each transition of T is
//   enabled exactly when enabled_as of it is in the reduced one;
// - every visible place is kept.
//
// The rules read place/transition nets with exact initial markings: a net
// with transfers (origins) or an initial value "at least" is returned as
// it is, with `applied` false. Every rule application is complete before
// the work limit or the stop is looked at, so a net returned early is a
// correct reduction too.
#pragma once

#include "petri/petri_net.h"
#include "reduce/reduce_visible.h"
#include "reduce/reduction.h"

#include <cstdint>
#include <functional>
#include <vector>

// Every place and every transition visible (OneSafe and QuasiLiveness
// together, or a question about the whole net).
reduce_visible_t all_visible(const petri_net_t& net);

struct reduce_options_t {
    std::vector<char> rules = std::vector<char>(rule_count, 1); // per rule_id_t: applied or not
    std::uint64_t work_limit = 2000000000; // arc visits; checked between rule applications
    std::function<bool()> stop;            // asked between rule applications
};

// Requires the visible indices to be in range of the net.
reduction_t reduce_net(const petri_net_t& net, const reduce_visible_t& visible, const reduce_options_t& options = {});

// Stages of a linear argument that rules markings out as targets of a
// .spec net (a marking is "ruled out" when no run from an initial marking
// reaches a marking above it), checked with the net's own rules in exact
// integer arithmetic.
//
// The stages narrow, one after the other, what a run to a target t can do,
// for every t that each weights stage so far weighs at least as much as
// the initial markings ("runs to t" below):
// - unmarked P: the places of P and of the earlier unmarked stages start
//   empty (init gives them "= 0") and no step of a run to t that starts
//   with them empty puts a token into one. So they stay empty, and a rule
//   that needs a token there never fires.
// - weights y (y >= 0 per place): y weighs every initial marking the same
//   (every place it weighs starts with an exact count), and no step of a
//   run to t increases the weighted sum y.m. A step's change is affine in
//   the marking it fires from: for a rule, the sum over its touched places
//   v of (y[dest v] - y[v]) m[v] + y[dest v] constant[v]; it is checked at
//   its largest over the markings the earlier stages still allow (moving a
//   token to a place that weighs more is refused). Since t weighs at least
//   the initial markings and a run to t ends above t, no step of it changes
//   the sum at all: a rule whose largest change is negative never fires,
//   and an origin whose tokens would lower the sum holds exactly the
//   tokens the rule needs whenever it fires.
// A target is ruled out at the first stage that names a place it needs
// (unmarked) or weighs it above the initial markings (weights); every
// weights stage before must weigh it at least as much as them.
//
// Invariant of stage_bounds_t: one entry per stage, in order, each holding
// what a target is compared with at that stage.
#pragma once

#include "netcert/net_rules.h"
#include "spec/spec_net.h"

#include <cstdint>
#include <string>
#include <vector>

// A stage over place indices.
struct net_stage_t {
    bool weights = false;
    std::vector<unsigned> unmarked;  // unmarked stage
    std::vector<std::uint64_t> y;    // weights stage: one weight per place
};

// What a target is compared with at one stage.
struct stage_bound_t {
    bool weights = false;
    std::vector<char> empty;      // unmarked: the places known empty from here on
    std::vector<std::uint64_t> y; // weights
    __int128 initial = 0;         // weights: the weight of every initial marking
};
typedef std::vector<stage_bound_t> stage_bounds_t;

// Checks the narrowing of every stage (what does not depend on a target)
// and fills `bounds`. Empty when they hold, else the first reason why not.
std::string check_stages(const petri_net_t& net, const std::vector<rule_form_t>& forms,
                         const std::vector<net_stage_t>& stages, stage_bounds_t& bounds);

// The index of the stage that rules `target` out. Empty when one does,
// else why not (no stage does, or a weights stage before weighs the target
// below the initial markings).
std::string stage_ruling_out(const stage_bounds_t& bounds, const marking_t& target, std::size_t& stage);

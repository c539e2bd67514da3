// What the relaxation proves, in a form that is checked in exact integer
// arithmetic. A certificate is a sequence of stages over the columns of the
// net (see relax_net.h), each narrowing the columns that a run covering the
// target can use ("allowed"; all at first) and the places it can ever mark:
//  - unmarked U: no place of U (nor of an earlier such stage) is marked
//    initially, and every allowed column that puts a token on one of them
//    needs a token on one of them. Such a set stays empty along every run,
//    so the allowed columns that need one of its places never fire.
//  - invariant y: non-negative integer weights of the places such that no
//    allowed column increases y . m (a generator must weigh 0, a broadcast's
//    amount counts unless its source local is never marked). Along every run
//    y . m never grows. When y . target >= y . initial, a run ending above
//    the target cannot decrease y at all, so the allowed columns that
//    strictly decrease it never fire in such a run: they leave the allowed
//    set. When y . target > y . initial, no run reaches a marking above the
//    target: the target is ruled out, and this is the last stage.
// Every marking a real run of the system reaches is a marking of the net
// reached by firing columns (a broadcast: its shared move plus the amount
// it moved), so a target ruled out here is not coverable in the system.
//
// Invariant of relax_stage_t: `places` ascending without repeats;
// `weights` has positive weights on distinct places.
#pragma once

#include "relax/relax_net.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct relax_stage_t {
    enum kind_t { unmarked, invariant };
    kind_t kind = unmarked;
    std::vector<unsigned> places;                            // unmarked
    std::vector<std::pair<unsigned, std::int64_t>> weights;  // invariant: place, weight
};

struct relax_certificate_t {
    std::vector<relax_stage_t> stages;
};

// The allowed columns and never-marked places while stages are replayed.
struct relax_replay_t {
    std::vector<char> allowed;      // per column
    std::vector<char> never_marked; // per place
    bool ruled_out = false;
};

relax_replay_t start_replay(const relax_net_t& net);
// Applies one stage exactly; false (and the replay unchanged in meaning)
// when the stage does not hold.
bool apply_stage(const relax_net_t& net, const std::vector<std::int64_t>& target_demand, const relax_stage_t& stage,
                 relax_replay_t& replay);
// Whether the certificate rules the target out: every stage holds and the
// last one is an invariant separating the target from the initial marking.
bool certificate_rules_out(const relax_net_t& net, const relax_target_t& target, const relax_certificate_t& cert);

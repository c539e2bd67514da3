// The check of a linear-relaxation certificate (see witness.h for the
// stages), in exact integer arithmetic on the system as its file states
// it. Plain on purpose: it weighs the places each transition takes from and
// gives to, and follows which transitions are still allowed.
//
// Why a certificate that passes proves the target not coverable: take any
// run from an initial state to a state covering the target. By induction
// over the stages, it fires only allowed transitions (and moves threads by
// a broadcast only while its amount is allowed): an unmarked stage's places
// start empty and only allowed transitions that need one of them could fill
// one, so they stay empty and the transitions needing them never fire; for
// an invariant stage, the weight of the states never grows along the run
// (every allowed transition, and every thread a broadcast moves, weighs
// less or equal after than before), it starts at the initial weight and ends
// at least at the target's, which is not below it, so no step can lower it
// and the strictly lowering transitions never fire. The last stage weighs
// the target above the initial state: the weight would have to grow. So no
// such run exists.
#pragma once

#include "check/tts_system.h"
#include "check/witness.h"

#include <string>
#include <vector>

// Empty when the relaxation certificate of `w` rules out its target on
// `sys`; otherwise the first reason why not. Both throw work_stopped_t once
// `stop` holds.
std::string check_relaxation(const tts_system_t& sys, const witness_t& w, const stop_fn_t& stop = {});

// Empty when `stages` rule out each of `states` as the target (from the
// initial state of `initial`; its target is not used); otherwise the first
// reason why not. A state ruled out this way has no coverable state above
// it either.
std::string check_ruled_out(const tts_system_t& sys, const witness_problem_t& initial,
                            const std::vector<witness_relax_stage_t>& stages,
                            const std::vector<global_state_t>& states, const stop_fn_t& stop = {});

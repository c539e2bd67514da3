// The evidence search: once the engines have a verdict, a dedicated search
// over the system as its file states it finds the evidence for it. It is a
// plain backward fixpoint over minimal states (expanding first the states
// nearest to an initial state) that remembers, for every state it keeps,
// the transition and the state it was derived from:
// - when it reaches a state below an initial state, the chain from there to
//   the target, replayed from the initial state with that many threads, is a
//   concrete counterexample;
// - when it ends without, its minimal states are a certificate: their upward
//   closure holds the target, no initial state, and all predecessors.
// When the engines found the target coverable, a breadth-first search over
// concrete states takes turns with it and often finds a run much sooner.
// Neither prunes nor shares anything with the engines, so the answer can
// contradict theirs.
//
// Invariant: the kept states form an antichain per shared state; every kept
// state other than the target reaches its parent by its transition.
#pragma once

#include "check/tts_system.h"
#include "check/witness.h"

#include <functional>
#include <optional>

// The witness of the problem on `sys`: a counterexample when the target is
// coverable, otherwise a certificate. `expect_unsafe` (the engines' verdict)
// adds a forward search over concrete states that takes turns with the
// backward fixpoint; it changes how fast a run is found, never the answer.
// Nothing when `stop` returned true (it is asked every few hundred
// expansions).
std::optional<witness_t> search_evidence(const tts_system_t& sys, const witness_problem_t& problem, bool expect_unsafe,
                                         const std::function<bool()>& stop);

// The forward search alone, for at most about `budget` expansions: a
// counterexample run when it finds one, nothing otherwise (which proves
// nothing).
std::optional<witness_t> explore_forward(const tts_system_t& sys, const witness_problem_t& problem, std::size_t budget);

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
// What the engines know (their verdict, the forward search's path to the
// target) only guides further searches that take turns with it (see
// search_evidence); none shares code with the engines, so the answer can
// contradict theirs.
//
// Invariant: the kept states form an antichain per shared state; every kept
// state other than the target reaches its parent by its transition.
#pragma once

#include "check/tts_system.h"
#include "check/witness.h"

#include <functional>
#include <optional>
#include <vector>

// A state of the forward search's path to the target: the shared state,
// the bounded locals (ascending, with repeats) and the unbounded ones.
struct path_state_t {
    unsigned shared = 0;
    std::vector<unsigned> bounded;
    std::vector<unsigned> unbounded;
    int accel_from = -1; // the earlier path state this one was accelerated against; -1: none
};

// What the engines know that can shorten the search; none of it changes the
// answer.
struct evidence_hints_t {
    bool unsafe = false;                     // the engines' verdict
    std::vector<path_state_t> forward_path;  // root first; empty when the forward search did not decide
    // Every state the forward search reached when it explored all of them
    // without covering the target; empty otherwise.
    std::vector<path_state_t> forward_reached;
    // The minimal states of a backward search that ended without showing
    // the target coverable; empty otherwise.
    std::vector<global_state_t> backward_states;
    // The linear relaxation ruled the target out before the engines ran.
    bool relaxation = false;
};

struct evidence_found_t {
    witness_t witness;
    const char* found_by = ""; // which search, or the forward search's reached states
    // The forward path was given but no run follows it: the forward search
    // covered the target along a path that the system does not allow.
    bool path_unusable = false;
    // The reached states were given but are not closed under successors
    // (or cover the target): the forward search missed states.
    bool reached_unusable = false;
    // The backward states were given but lead to an initial state.
    bool backward_unusable = false;
};

// The witness of the problem on `sys`: a counterexample when the target is
// coverable, otherwise a certificate. With the forward search's reached
// states, the certificate is an invariant made of them, closed under single
// transitions here. Otherwise up to three searches take turns in slices of
// a few hundred expansions:
// - the backward fixpoint, which alone decides (it ends on every system);
// - when the engines found the target coverable, a forward search over
//   concrete states, which often finds a run with few threads soon;
// - when they have the backward search's minimal states, the backward
//   fixpoint started from those as well as from the target: small states
//   that the backward search showed uncoverable stand for all states above
//   them, so the fixpoint is reached among far fewer states;
// - when they have a forward path, the backward fixpoint restricted to the
//   states that a run along that path can pass: below a state of the path,
//   with the locals unbounded that a loop through it grows (a loop: from
//   the ancestor a state was accelerated against up to that state), or at a
//   shared state the path does not stop at. That set is closed
//   downwards and holds the whole run that the path abstracts, loops
//   repeated as often as needed, so the restricted search finds a run, and
//   among few states.
// Nothing when `stop` returned true (it is asked between slices).
std::optional<evidence_found_t> search_evidence(const tts_system_t& sys, const witness_problem_t& problem,
                                                const evidence_hints_t& hints, const std::function<bool()>& stop);

// The forward search over concrete states alone, for at most about `budget`
// expansions: a counterexample run when it finds one, nothing otherwise
// (which proves nothing).
std::optional<witness_t> explore_forward(const tts_system_t& sys, const witness_problem_t& problem, std::size_t budget);

// The evidence search: once the engines have a verdict, searches over the
// system as its file states it find the evidence for it, taking turns in
// slices of a few hundred expansions so that the fastest one decides. What
// the engines handed over (handover.h) only guides them; none shares code
// with the engines, so the answer can contradict theirs. The backward
// fixpoint alone decides every system; the others only find the evidence
// sooner.
//
// Invariant: evidence found is a counterexample when the target is
// coverable and a certificate otherwise, whatever the engines handed over.
#pragma once

#include "check/tts_system.h"
#include "check/witness.h"
#include "evidence/handover.h"

#include <functional>
#include <optional>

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

// The witness of the problem on `sys`, for the engines' verdict `unsafe`.
// With the forward search's reached states (a safe verdict), the
// certificate is an invariant made of them (omega_invariant.h). Otherwise
// up to three searches take turns:
// - the backward fixpoint from the target (backward_fixpoint.h);
// - for an unsafe verdict, the forward search over concrete states
//   (forward_explorer.h), which often finds a run with few threads soon;
// - for a safe verdict with the backward search's minimal states, the
//   backward fixpoint started from those as well as from the target: small
//   states that the backward search showed uncoverable stand for all states
//   above them, so the fixpoint is reached among far fewer states;
// - for an unsafe verdict with a forward path, the backward fixpoint
//   restricted to the states a run along that path can pass
//   (path_region.h), which finds a run among few states.
// Nothing when `stop` returned true (it is asked between slices).
std::optional<evidence_found_t> search_evidence(const tts_system_t& sys, const witness_problem_t& problem, bool unsafe,
                                                const evidence_handover_t& engines, const std::function<bool()>& stop);

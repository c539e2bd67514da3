// The backward search's safe verdict as a certificate in the system's own
// terms, built from what the search kept rather than by a search of its
// own: the minimal states it expanded (and the target) are the basis, the
// shared states it passes through without storing states are transit, and
// every predecessor that lies above no basis state (the search dropped it
// because the linear relaxation ruled it out) is ruled out again, by a
// relaxation of the file's system, in groups that share one certificate.
//
// Invariant: the witness returned claims only what `rule_out` established
// for its ruled groups; whether the basis is closed is for the checker to
// say (a basis state below an initial state, or a predecessor that neither
// lies above the basis nor is ruled out, yields nothing here).
#pragma once

#include "check/tts_system.h"
#include "check/witness.h"
#include "evidence/handover.h"

#include <functional>
#include <optional>
#include <vector>

// The stages of a relaxation certificate that rules `state` out as the
// target, or nothing.
typedef std::function<std::optional<std::vector<witness_relax_stage_t>>(const global_state_t& state)> rule_out_t;

// Nothing when the backward search handed over no states, when they do not
// make a certificate as described above, or when `stop` returned true.
std::optional<witness_t> backward_certificate(const tts_system_t& sys, const witness_problem_t& problem,
                                              const evidence_handover_t& engines, const rule_out_t& rule_out,
                                              const std::function<bool()>& stop);

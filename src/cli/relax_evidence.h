// The linear relaxation's certificates as witnesses: the relaxation of the
// system as its file states it (spawns as spawns, so that the certificate
// speaks of the file's transitions), over the shared states and locals that
// its transitions and initial state name, is asked about a target, and what
// rules it out is written in the witness format for the checker, in the
// file's numbering.
#pragma once

#include "check/tts_system.h"
#include "check/witness.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class relaxation_t;
class named_states_t;

// The relaxation of one system and initial state, built once and asked
// about one target after another (weights found for earlier ones are tried
// first).
class relaxation_prover
{
public:
    // `stop`, when set, ends the building and every query once it holds:
    // both then throw work_stopped_t (check/witness.h), as an answer cut
    // short says nothing.
    relaxation_prover(const tts_system_t& sys, const witness_problem_t& problem, std::function<bool()> stop = {});
    ~relaxation_prover();
    relaxation_prover(const relaxation_prover&) = delete;
    relaxation_prover& operator=(const relaxation_prover&) = delete;

    // The stages that rule `target` out, or nothing.
    std::optional<std::vector<witness_relax_stage_t>> rule_out(const global_state_t& target);

private:
    const tts_system_t& sys_;
    std::function<bool()> stop_;
    std::unique_ptr<named_states_t> named_;
    std::unique_ptr<relaxation_t> r_;
};

// The certificate, or nothing when the relaxation does not rule the target
// out; work_stopped_t once `stop` holds.
std::optional<witness_t> relaxation_witness(const tts_system_t& sys, const witness_problem_t& problem,
                                            const std::function<bool()>& stop = {});

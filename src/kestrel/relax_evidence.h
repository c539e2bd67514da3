// The linear relaxation's certificate as a witness: the relaxation of the
// system as its file states it (spawns as spawns, so that the certificate
// speaks of the file's transitions) is asked about the target, and what
// rules it out is written in the witness format for the checker.
#pragma once

#include "check/tts_system.h"
#include "check/witness.h"

#include <optional>

// The certificate, or nothing when the relaxation does not rule the target
// out.
std::optional<witness_t> relaxation_witness(const tts_system_t& sys, const witness_problem_t& problem);

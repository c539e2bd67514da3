// The obligations of linear-relaxation stages over a thread transition
// system (check/relaxation_check.h states what the checker asks of them):
// a relaxation certificate's, ruling its target out, and a basis
// certificate's ruled groups', ruling their states out.
//
// Per stage and transition still allowed (the places of the unmarked
// stages so far empty, the weighted sums of the earlier weights stages
// unchanged): an unmarked stage's transition marks none of its places, a
// weights stage's does not raise its sum (a broadcast by no thread it may
// move); no initial state marks a place an unmarked stage names; a weights
// stage weighs each place once and every initial state alike, and weighs
// every target at least as much as the initial states; the last stage is a
// weights stage and weighs every target above them; and, for a relaxation
// certificate (`strict`), no earlier stage weighs its target above them.
#pragma once

#include "check/tts_system.h"
#include "check/witness.h"
#include "smtlib/smt_writer.h"

#include <set>
#include <string>
#include <vector>

// `what` names the targets in the obligations ("target(s)", "state(s) of
// ruled group 2"). The stages' places lie within `sys`.
void write_tts_stages(smt_writer& out, const tts_system_t& sys, const witness_problem_t& p,
                      const std::set<unsigned>& universe, const std::vector<witness_relax_stage_t>& stages,
                      const std::vector<global_state_t>& targets, bool strict, const std::string& what);

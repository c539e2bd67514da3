// Evidence for a run on a .spec net: the translated system as the evidence
// search and the checker read it, and a counterexample of that system told
// in the net's terms (the rules it fires, by line, and the markings).
#pragma once

#include "check/net_witness.h"
#include "check/tts_system.h"
#include "check/witness.h"
#include "model/spec_input.h"

#include <functional>
#include <string>

// The translation with every transition on its line of the written .tts.
tts_system_t spec_tts_system(const loaded_spec_t& spec);

// The run `w` (a counterexample of the translated system) as a run of the
// net: the marking each time the run is at IDLE, the rule whose chain led
// there, and the cone whose chain ends the run. Throws std::logic_error
// when `w` is no run of the translation through IDLE into HIT. Both throw
// work_stopped_t (check/witness.h) once `stop` holds.
net_witness_t net_run_of(const loaded_spec_t& spec, const witness_t& w, const std::function<bool()>& stop = {});

// Empty when `text` is a net witness that the checker accepts for the net;
// otherwise why not.
std::string check_net_witness_text(const loaded_spec_t& spec, const std::string& text,
                                   const std::function<bool()>& stop = {});

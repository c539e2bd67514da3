// The obligations of a .spec net's evidence in the net's own terms (a run,
// check/net_witness.h, or a certificate, netcert/net_certificate.h) as
// SMT-LIB 2 in QF_LIA (smt_writer.h). A marking is one Int per place. A
// rule is stated as it fires, transcribed from the rules as the file
// states them: it fires from m when its guards hold and every place with a
// negative constant -c has c tokens; the constants are added, then each
// origin's tokens move to its update's place, all as terms in m.
//
// - A run: one obligation, sat when it holds: the witness's markings as
//   values of variables per step, the first one initial, each step a rule
//   on its line that fires and leads to the next, the last one covering the
//   cone on its line.
// - A certificate: every cone lies in the upward closure U of the basis and
//   ruled markings; no initial marking lies above a basis marking; per rule,
//   no marking outside U fires it to above a basis marking; and each ruled
//   group's stages (netcert/net_stages.h), as for a thread transition
//   system (tts_obligations.h): per stage and rule, no step that the
//   earlier stages allow breaks what the stage claims, no initial marking
//   marks an unmarked place, and each ruled marking is weighed as its stage
//   needs.
#pragma once

#include "check/net_witness.h"
#include "netcert/net_certificate.h"
#include "smtlib/smt_writer.h"
#include "spec/spec_net.h"

#include <iosfwd>

// Both throw std::runtime_error when the evidence names a place the net
// does not have.
smt_counts_t write_net_run_obligations(std::ostream& out, const spec_net_t& net, const net_witness_t& w);
smt_counts_t write_net_certificate_obligations(std::ostream& out, const spec_net_t& net,
                                               const net_certificate_t& c);

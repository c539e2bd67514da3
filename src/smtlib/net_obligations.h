// The obligations of a .spec net's evidence in the net's own terms (a run,
// check/net_witness.h, or a certificate, netcert/net_certificate.h) as
// SMT-LIB 2 in QF_LIA (smt_writer.h), over markings as in net_terms.h:
// exactly what kestrel-check checks (check/net_check.h,
// netcert/net_certificate_check.h), so that every obligation holds when,
// and only when, it confirms the evidence.
//
// - First, the evidence names only places of the net (when it does not,
//   this is the only obligation, and it fails).
// - A run: one obligation, sat when it holds: the witness's markings as
//   values of variables per step, the first one initial, each step a rule
//   on its line that fires and leads to the next, the last one covering a
//   cone on its line.
// - A certificate: each ruled group's stages (net_stage_obligations.h);
//   every cone lies in the upward closure U of the basis and ruled
//   markings; no initial marking lies above a basis marking; per rule, no
//   marking outside U fires it to above a basis marking; and the checker's
//   enumeration of those markings stays within its limit.
#pragma once

#include "check/net_witness.h"
#include "netcert/net_certificate.h"
#include "smtlib/smt_writer.h"
#include "spec/spec_net.h"

#include <iosfwd>

// Both throw smt_stopped when `stop` says so.
smt_counts_t write_net_run_obligations(std::ostream& out, const petri_net_t& net, const net_witness_t& w,
                                       const smt_stop_t& stop = smt_never_stop);
smt_counts_t write_net_certificate_obligations(std::ostream& out, const petri_net_t& net, const net_certificate_t& c,
                                               const smt_stop_t& stop = smt_never_stop);

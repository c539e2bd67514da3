// The obligations of a contest run's evidence (kestrel-check --smtlib OUT
// DIR EVIDENCE): per answered question, the facts that kestrel-check takes
// as the answer's proof, chosen as it chooses them (check/contest_check.h),
// each written as contest_facts.h states it, over the net of model.pnml and
// the question's target rebuilt from the question file (never from the
// evidence). What the evidence lacks, or has in a form the checker refuses
// (an unknown question or place, an answer of the wrong kind, a place or
// transition of OneSafe or QuasiLiveness without evidence), is an
// obligation that fails. A complete exploration ("explored n") carries no
// markings to state: it becomes a comment saying that only kestrel-check's
// own re-exploration checks it, and no obligation.
//
// Invariant: the counts cover every obligation written; `explorations`
// every exploration left to the checker.
#pragma once

#include "check/contest_check.h"
#include "check/contest_witness.h"
#include "smtlib/smt_writer.h"

#include <cstddef>
#include <iosfwd>

struct contest_export_counts_t {
    smt_counts_t obligations;
    std::size_t explorations = 0;
};

// Throws smt_stopped when `stop` says so.
contest_export_counts_t write_contest_obligations(std::ostream& out, const contest_instance_t& instance,
                                                  const contest_witness_t& evidence,
                                                  const smt_stop_t& stop = smt_never_stop);

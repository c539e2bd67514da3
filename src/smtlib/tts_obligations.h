// The obligations of a witness of a thread transition system (check/
// witness.h) as SMT-LIB 2 in QF_LIA (smt_writer.h), for a solver to decide
// without kestrel's code: exactly what check_witness checks, so that every
// obligation holds when, and only when, kestrel-check confirms the witness.
// States are written as in tts_terms.h.
//
// - First, the witness names only shared states and locals of the system
//   (constants; when it does not, this is the only obligation).
// - A run: one obligation, sat when it holds: the witness's states as
//   values of variables per step, the first one initial with the threads
//   its "threads" line gives (one, for a single initial thread), each step
//   the transition on its line with its text (enabled, and the next counts
//   as it moves them), the last one covering the target.
// - A basis certificate, with the states that the checker follows through
//   transit shared states (check/witness_check.h) beside the basis: the
//   target lies above a basis or ruled state; no initial state lies above a
//   basis or followed state; per transition, no state outside the upward
//   closure of all of them leads above a basis or followed state; no chain
//   of followed states is longer than the transit shared states; and each
//   ruled group's stages (tts_stage_obligations.h).
// - An invariant: the initial states lie in its downward closure, no state
//   there covers the target, and per transition, none leads out of it.
// - A relaxation certificate: its stages rule its target out
//   (tts_stage_obligations.h, strictly: the last stage alone weighs it above the
//   initial states).
#pragma once

#include "check/tts_system.h"
#include "check/witness.h"
#include "smtlib/smt_writer.h"

#include <iosfwd>

// With `answers`, a first obligation states that the witness answers that
// problem (a witness of a net's translation must answer the net's). Throws
// smt_stopped when `stop` says so.
smt_counts_t write_tts_obligations(std::ostream& out, const tts_system_t& sys, const witness_t& w,
                                   const smt_stop_t& stop = smt_never_stop, const witness_problem_t* answers = nullptr);

// The obligations of a witness of a thread transition system (check/
// witness.h) as SMT-LIB 2 in QF_LIA (smt_writer.h), for a solver to decide
// without kestrel's code. A global state is its shared state, fixed in each
// obligation, and one Int per local: the number of threads there. Only the
// locals that the transitions, the problem or the witness name are given a
// variable; every other local holds no thread in any run.
//
// - A run: one obligation, sat when it holds: the witness's states as
//   values of variables per step, the first one initial, each step the
//   transition on its line (enabled, and the next counts as it moves
//   them), the last one covering the target.
// - A basis certificate (with its transit states followed to the minimal
//   states reached through them, which join the basis here): the target
//   lies in the upward closure of the basis and ruled states; no initial
//   state lies above a basis state; per transition, no state outside that
//   closure leads into the basis's; and each ruled group's stages, below.
// - An invariant: the initial states lie in its downward closure, no state
//   there covers the target, and per transition, none leads out of it.
// - A relaxation certificate, and each ruled group: per stage and
//   transition, no step of a run to a target leaves what the stage claims
//   (an unmarked stage: it marks none of its places from a state where the
//   unmarked places are empty; a weights stage: it raises the weighted
//   sum), among the steps that the earlier stages allow (unmarked places
//   empty, and the weighted sum of each earlier weights stage unchanged);
//   no initial state marks an unmarked place; and each target is weighed at
//   least as much as every initial state by each weights stage before the
//   one that rules it out, which weighs it more (or it needs a place that
//   an unmarked stage names).
#pragma once

#include "check/tts_system.h"
#include "check/witness.h"
#include "smtlib/smt_writer.h"

#include <iosfwd>

// Throws std::runtime_error when the witness names a shared state or local
// outside the system.
smt_counts_t write_tts_obligations(std::ostream& out, const tts_system_t& sys, const witness_t& w);

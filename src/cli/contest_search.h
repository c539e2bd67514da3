// The contest run's last stage: kestrel's own engines (the forward search
// with acceleration, the backward search over minimal states, the linear
// relaxation, as a .spec run uses them) asked about every question still
// open whose target is a union of cones over single places: EF of an
// upward-closed formula, AG through EF of its negation, OneSafe (one cone
// per place, asked together), and QuasiLiveness (the cone of each
// transition not yet decided, asked one by one). A target with a sum atom
// over several places is left alone.
//
// Each question is asked in a child process (search_child.h) on the
// contest's net with the target as its cones (mcc/mcc_search_net.h),
// questions in file order (QuasiLiveness by transition), each given an
// equal part of the time left to the stage's deadline, so that what one
// leaves unused goes to those after it.
//
// Invariant: an answer is given only after its evidence, read back from the
// child, has passed the net checker here on the net rebuilt from the
// question: a run of a net witness as the question's run (transitions by
// their PNML ids), a net certificate as a "certificate" fact.
#pragma once

#include "contest/contest_run.h"

// Runs the stage until `deadline`, each child within `memory_mb` MiB of
// address space (0: no limit).
void answer_by_search(contest_run_t& run, contest_clock_t::time_point deadline, unsigned memory_mb);

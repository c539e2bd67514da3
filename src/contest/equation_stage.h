// The first stage of a contest run: the state equation (relax/
// petri_equation.h), strengthened with trap constraints where it needs
// them, asked about every open question, cheapest first.
//  - A reachability question whose every target cube it refutes has an
//    unreachable target: EF FALSE, AG TRUE.
//  - OneSafe: every place's cone `p >= 2` refuted gives TRUE.
//  - QuasiLiveness: a transition whose enabling cone it refutes is dead:
//    FALSE.
//  - A bound question gets its upper half (the exploration or a walk must
//    still reach it for the answer).
// It answers nothing for a net the equation does not apply to (transfers,
// initial values "at least").
#pragma once

#include "contest/contest_run.h"

// Asks until every question has been asked or `stage_deadline` (or the
// run's own end) comes.
void answer_by_equation(contest_run_t& run, contest_clock_t::time_point stage_deadline);

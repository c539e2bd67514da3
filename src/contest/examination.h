// A contest run: the questions of one examination of one instance
// answered in one process. The net is read and prepared once; the stages
// share it and every exploration, cheapest first (the state equation, one
// breadth-first exploration, random walks, then the engines' searches when
// the program supplies them), each within its share of the wall
// time and memory left; every answer is printed the moment it is known, as
// "FORMULA <id> <answer> TECHNIQUES <words>", and a question that is never
// answered gets no line. An examination this program does not answer gets
// "DO_NOT_COMPETE".
//
// Invariant: no answer is printed without evidence that proves it
// (contest_evidence.h), which kestrel-check confirms.
#pragma once

#include "contest/contest_settings.h"

// Runs the examination and returns the exit status: 0 when it ran (answered
// or not), 1 when the instance cannot be read.
int run_examination(const contest_settings_t& settings);

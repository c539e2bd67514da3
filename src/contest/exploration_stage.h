// The stages of a contest run that look at reachable markings: one
// breadth-first exploration (explore/breadth_first.h) shared by every open
// question, then random walks for what it left open. Every marking met is
// shown to every open question:
//  - a reachability question whose target holds there is answered (EF TRUE,
//    AG FALSE) with the run to it;
//  - a bound question keeps the largest sum seen, with its run, and is
//    answered once that meets the upper bound the state equation proved;
//  - OneSafe is FALSE at a place with two tokens, QuasiLiveness TRUE once
//    every transition has been enabled (each with the run to a marking where
//    it is).
// An exploration that saw every reachable marking answers all the rest:
// unreachable targets, bounds (the largest sum seen), OneSafe TRUE,
// QuasiLiveness FALSE.
#pragma once

#include "contest/contest_run.h"

#include <cstdint>

// Explores until every question is answered, the exploration is complete,
// `max_bytes` of markings are stored or `stage_deadline` comes.
void answer_by_exploration(contest_run_t& run, contest_clock_t::time_point stage_deadline, std::uint64_t max_bytes);
// Random walks (seeded: the same walks every run) until `stage_deadline`.
void answer_by_walks(contest_run_t& run, contest_clock_t::time_point stage_deadline, std::uint64_t seed);

// Closes a bound question whose largest sum seen meets its proved upper
// bound (or, with `complete`, whose exploration saw every marking).
void settle_bound(contest_run_t& run, contest_question_t& q, const char* technique, std::uint64_t explored = 0);

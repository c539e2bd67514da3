// The check of a contest run's evidence against the instance: the net of
// model.pnml and the questions of the examination's file, with the net's
// own rules (net_markings.h) and exact integers, sharing nothing with the
// stages that found it but the reading of the files and of the questions'
// formulas (src/pnml, src/mcc):
//  - a run is replayed from the initial marking and its last marking must
//    satisfy what the answer says is reachable (the question's formula for
//    EF TRUE, its negation for AG FALSE, two tokens in the place for OneSafe
//    FALSE, the transition enabled for QuasiLiveness);
//  - a refutation's weights are checked against every transition, and its
//    cubes must be exactly the cubes of what the answer says is unreachable
//    (the question's target as the questions' code writes it);
//  - a bound certificate's weights likewise, and its bound must meet the
//    answer, which a run must reach;
//  - an exploration is done again, by a plain breadth-first enumeration: it
//    must find exactly the claimed number of markings, none of them against
//    the answer.
//
// Invariant: a block is confirmed only when every part of its answer is
// proved by a fact that holds.
#pragma once

#include "check/contest_witness.h"
#include "mcc/mcc_examination.h"
#include "mcc/mcc_question.h"
#include "petri/petri_net.h"

#include <string>
#include <vector>

struct contest_instance_t {
    petri_net_t net;
    mcc_examination_t examination = mcc_examination_t::reachability_cardinality;
    std::vector<mcc_question_t> questions; // the file's; none for OneSafe and QuasiLiveness
};

// Why the block's evidence does not prove its answer; empty when it does.
std::string check_contest_block(const contest_instance_t& instance, const contest_block_t& block);

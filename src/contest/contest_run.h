// The state of one contest run: the net, the examination's questions, the
// clock and the stream the answer lines go to. Every stage (the state
// equation, the exploration, the walks) works on it; an
// answer is printed the moment a stage closes its question, and never
// changes after.
//
// Invariant: a closed question keeps its answer; every closed question's
// line has been written to `out` once, in the order they closed.
#pragma once

#include "contest/contest_question.h"
#include "mcc/mcc_examination.h"
#include "petri/petri_net.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

typedef std::chrono::steady_clock contest_clock_t;

struct contest_run_t {
    petri_net_t net;
    std::string instance; // the instance's name, from its folder
    mcc_examination_t examination = mcc_examination_t::reachability_cardinality;
    std::vector<contest_question_t> questions;
    contest_clock_t::time_point start = contest_clock_t::now();
    contest_clock_t::time_point deadline = contest_clock_t::time_point::max();
    std::ostream* out = nullptr;
    // True when the run must end (a limit or a signal), asked by every stage.
    std::function<bool()> stopped;

    std::size_t open() const;
    double elapsed() const;
    // Closes q with its answer, how it was found and its evidence, and
    // prints its line.
    void close(contest_question_t& q, const mcc_answer_t& answer, const std::string& technique,
               contest_evidence_t evidence);
    // Whether a stage with this deadline must end now.
    bool over(contest_clock_t::time_point stage_deadline) const;
};

// Closes OneSafe (FALSE once a place's cone is shown reachable, TRUE once
// every one is ruled out) and QuasiLiveness (FALSE once a transition's cone
// is ruled out, TRUE once every one is shown) from what is known of their
// cones; the evidence is the facts that decide.
void settle_cones(contest_run_t& run, contest_question_t& q, const std::string& technique);

// The id a question's answer line carries: its own, or for OneSafe and
// QuasiLiveness the examination's name.
std::string answer_id(const contest_run_t& run, const contest_question_t& q);

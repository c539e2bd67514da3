// One question of an examination as the contest run answers it: what it
// asks (a reachability question's target with its cones or linear normal
// form, the places of a bound, one cone per place or transition for
// OneSafe and QuasiLiveness), what is known of it so far, and, once it is
// answered, the answer, how it was found and the evidence.
//
// Invariant: `answer` is set exactly when the question is closed; then
// `evidence` proves it (contest_evidence.h) and `techniques` says how it was
// found. A bound question's `lower` never exceeds its `upper`.
#pragma once

#include "contest/contest_evidence.h"
#include "mcc/mcc_answer.h"
#include "mcc/mcc_classify.h"
#include "mcc/mcc_cone.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class contest_kind_t {
    reachability, // EF or AG of a state formula (c.flipped: AG)
    bound,        // the largest sum of some places' tokens
    one_safe,     // no place ever holds 2 tokens
    quasi_liveness // every transition is enabled in some reachable marking
};

struct contest_question_t {
    std::string id;
    contest_kind_t kind = contest_kind_t::reachability;
    mcc_classification_t c; // reachability and bound questions
    std::string refusal;    // why it cannot be answered at all (unreadable); empty otherwise

    // OneSafe: per place, QuasiLiveness: per transition, the cone asked, and
    // what is known of it: a fact that shows it reachable (a run to a marking
    // in it) or one that rules it out (a refutation, a certificate), each
    // about that place or transition.
    mcc_cone_set_t cones;
    std::vector<std::optional<contest_fact_t>> cone_shown;
    std::vector<std::optional<contest_fact_t>> cone_ruled_out;

    // A bound question: the largest sum seen (with the run to it) and the
    // least upper bound proved so far.
    std::uint64_t lower = 0;
    std::vector<unsigned> lower_run;
    std::optional<bound_proof_t> upper;

    std::optional<mcc_answer_t> answer;
    std::vector<std::string> techniques;
    contest_evidence_t evidence;
    double seconds = 0; // from the start of the run to the answer

    bool open() const { return !answer && refusal.empty(); }
};

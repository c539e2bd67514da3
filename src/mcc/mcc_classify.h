// The classification of a question: what an engine must decide to answer
// it. A reachability question EF phi is coverability-shaped when phi is
// upward closed by its form (mcc_upward_cones.h), AG psi when psi is
// downward closed, that is when not psi is upward closed: AG psi holds
// exactly when EF not psi does not, so its answer is the flipped one. Every
// other reachability question is `other`, with its target in negation
// normal form and, within a cap, in linear disjunctive normal form. A
// coverability-shaped question whose cones would pass the cap is `other`
// too, with the reason.
//
// Invariant: `target` is the state formula whose reachability decides the
// question, in negation normal form: the answer is "reachable" for EF and
// "not reachable" for AG (`flipped`). A coverability question's cones hold
// exactly where `target` does; an other question's `linear`, when built,
// too.
#pragma once

#include "mcc/mcc_cone.h"
#include "mcc/mcc_linear.h"
#include "mcc/mcc_question.h"
#include "petri/petri_net.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

enum class mcc_shape_t { coverability, other, bound, unreadable };

// The caps of the disjunctive normal forms: no step builds more.
struct mcc_caps_t {
    std::size_t cones = 10000;
    std::size_t cubes = 10000;
};

struct mcc_classification_t {
    mcc_shape_t shape = mcc_shape_t::unreadable;
    bool flipped = false;
    mcc_formula_t target;
    mcc_cone_set_t cones;                    // coverability
    std::optional<mcc_linear_dnf_t> linear; // other, within the cap
    std::vector<unsigned> bound_places;     // bound
    std::string reason;                     // other: why not coverability; unreadable: the refusal
    std::string linear_reason;              // other without `linear`: why
};

mcc_classification_t mcc_classify(const petri_net_t& net, const mcc_question_t& question, const mcc_caps_t& caps = {});

// The answer of a reachability question from whether its target is
// reachable (covered, for a coverability question).
bool mcc_answer_from(const mcc_classification_t& c, bool target_reachable);

const char* mcc_shape_name(mcc_shape_t shape); // "cov", "other", "bound", "unreadable"

/*
 * Sorts a question by what deciding it takes and prepares its target in the matching form.
 * Unreadable questions and place bounds return early without a target. For the rest, the target is
 * first tried as upward cones and, failing that, as a linear disjunctive normal form.
 * mcc_answer_from then turns the engine's result for that target into the answer.
 */
#include "mcc/mcc_classify.h"

#include "mcc/mcc_linear_dnf.h"
#include "mcc/mcc_normal_form.h"
#include "mcc/mcc_upward_cones.h"

#include <utility>

namespace {

// Needs c.target set beforehand, as the linear form is built from it.
void as_other(const petri_net_t& net, mcc_classification_t& c, std::string reason, const mcc_caps_t& caps)
{
    c.shape = mcc_shape_t::other;
    c.reason = std::move(reason);
    c.cones.clear();
    mcc_linear_build_t linear = mcc_linear_normal_form(net, c.target, caps.cubes);
    c.linear = std::move(linear.dnf);
    c.linear_reason = std::move(linear.reason);
}

} // namespace

mcc_classification_t mcc_classify(const petri_net_t& net, const mcc_question_t& q, const mcc_caps_t& caps)
{
    mcc_classification_t c;
    // The shape keeps its default, unreadable.
    if (!q.readable()) {
        c.reason = q.refusal;
        return c;
    }
    if (q.ask == mcc_ask_t::place_bound) {
        c.shape = mcc_shape_t::bound;
        c.bound_places = q.bound_places;
        return c;
    }
    c.flipped = q.ask == mcc_ask_t::invariant;
    c.target = c.flipped ? mcc_negated_normal_form(net, q.formula) : mcc_negation_normal_form(net, q.formula);
    mcc_cone_build_t cones = mcc_upward_cones(net, c.target, caps.cones);
    if (!cones.cones) {
        as_other(net, c, std::move(cones.reason), caps);
        return c;
    }
    c.shape = mcc_shape_t::coverability;
    c.cones = std::move(*cones.cones);
    return c;
}

// For an invariant, a reachable target is a counterexample: true != true gives false.
bool mcc_answer_from(const mcc_classification_t& c, bool target_reachable) { return target_reachable != c.flipped; }

const char* mcc_shape_name(mcc_shape_t shape)
{
    switch (shape) {
    case mcc_shape_t::coverability:
        return "cov";
    case mcc_shape_t::other:
        return "other";
    case mcc_shape_t::bound:
        return "bound";
    case mcc_shape_t::unreadable:
        break;
    }
    return "unreadable";
}

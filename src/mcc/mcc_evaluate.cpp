/*
 * Evaluates a formula on one marking by recursion over its tree, stopping at the first child or
 * transition that decides the result. Comparisons go through the sum function and fireability
 * through the enabling test, which is why the net is passed all the way down.
 */
#include "mcc/mcc_evaluate.h"

#include "mcc/mcc_enabling.h"

mcc_wide_t mcc_sum_value(const mcc_sum_t& sum, const mcc_marking_t& marking)
{
    return mcc_tokens_of(sum.places, marking) + sum.constant;
}

bool mcc_evaluate(const petri_net_t& net, const mcc_formula_t& formula, const mcc_marking_t& marking)
{
    switch (formula.kind) {
    case mcc_kind_t::truth:
        return true;
    case mcc_kind_t::falsity:
        return false;
    case mcc_kind_t::conjunction:
        for (const mcc_formula_t& child : formula.children)
            if (!mcc_evaluate(net, child, marking))
                return false;
        // Also reached without children, so an empty conjunction is true, while an empty
        // disjunction or transition list gives false.
        return true;
    case mcc_kind_t::disjunction:
        for (const mcc_formula_t& child : formula.children)
            if (mcc_evaluate(net, child, marking))
                return true;
        return false;
    case mcc_kind_t::negation:
        return !mcc_evaluate(net, formula.children.front(), marking);
    case mcc_kind_t::integer_le:
        return mcc_sum_value(formula.left, marking) <= mcc_sum_value(formula.right, marking);
    case mcc_kind_t::fireable:
        for (unsigned t : formula.transitions)
            if (mcc_enabled(net, t, marking))
                return true;
        return false;
    }
    return false;
}

/*
 * Rewrites formulas bottom-up, building each node anew from children that are already simplified.
 * One recursive walk carries a flag telling whether the negation of the subformula is wanted, so
 * that negations vanish on the way down and are absorbed at the leaves. The other walk leaves
 * negations where they are and hands only the leaves to the first. Both join children through the
 * same helper, which relies on them being simplified.
 */
#include "mcc/mcc_normal_form.h"

#include "mcc/mcc_enabling.h"

#include <algorithm>
#include <utility>

namespace {

bool is_constant(const mcc_formula_t& f) { return f.kind == mcc_kind_t::truth || f.kind == mcc_kind_t::falsity; }

// A conjunction or disjunction of simplified children, itself simplified.
mcc_formula_t junction(mcc_kind_t kind, std::vector<mcc_formula_t> children)
{
    // The unit changes nothing and is skipped, the zero decides the whole and is returned at once:
    // for a conjunction these are true and false.
    const mcc_kind_t unit = kind == mcc_kind_t::conjunction ? mcc_kind_t::truth : mcc_kind_t::falsity;
    const mcc_kind_t zero = kind == mcc_kind_t::conjunction ? mcc_kind_t::falsity : mcc_kind_t::truth;
    std::vector<mcc_formula_t> kept;
    for (mcc_formula_t& child : children) {
        if (child.kind == zero)
            return child;
        if (child.kind == unit)
            continue;
        // One level of lifting flattens fully, since a simplified child holds neither a constant
        // nor a child of its own kind.
        if (child.kind == kind)
            for (mcc_formula_t& grandchild : child.children)
                kept.push_back(std::move(grandchild));
        else
            kept.push_back(std::move(child));
    }
    if (kept.empty())
        return mcc_constant(unit == mcc_kind_t::truth);
    if (kept.size() == 1)
        return std::move(kept.front());
    mcc_formula_t f;
    f.kind = kind;
    f.children = std::move(kept);
    return f;
}

// left <= right with the places of both sides cancelled and the smaller
// constant taken off both, or its constant value.
mcc_formula_t comparison(mcc_sum_t left, mcc_sum_t right)
{
    std::vector<unsigned> only_left, only_right;
    // Needs both place lists sorted. For example p + q + 3 <= q + 5 loses q here and 3 below, and
    // becomes p <= 2.
    std::set_difference(left.places.begin(), left.places.end(), right.places.begin(), right.places.end(),
                        std::back_inserter(only_left));
    std::set_difference(right.places.begin(), right.places.end(), left.places.begin(), left.places.end(),
                        std::back_inserter(only_right));
    left.places = std::move(only_left);
    right.places = std::move(only_right);
    const std::uint64_t common = std::min(left.constant, right.constant);
    left.constant -= common;
    right.constant -= common;
    // Token counts are never negative, so a left side of a constant alone holds when that constant
    // is no larger. A larger one is decided only if the right has no places: 5 <= p + 2 becomes 3
    // <= p and stays.
    if (left.places.empty() && (left.constant <= right.constant || right.places.empty()))
        return mcc_constant(left.constant <= right.constant);
    if (right.places.empty() && left.constant > right.constant)
        return mcc_falsity();
    return mcc_le(std::move(left), std::move(right));
}

mcc_formula_t fireability(const petri_net_t& net, const mcc_formula_t& f)
{
    if (f.transitions.empty())
        return mcc_falsity();
    // A cone without atoms demands no tokens, so one such transition makes the whole list fireable
    // on every marking.
    for (unsigned t : f.transitions)
        if (mcc_enabling_cone(net, t).atoms.empty())
            return mcc_truth();
    return f;
}

mcc_formula_t negated(mcc_formula_t f)
{
    if (is_constant(f))
        return mcc_constant(f.kind == mcc_kind_t::falsity);
    if (f.kind == mcc_kind_t::negation)
        return std::move(f.children.front());
    return mcc_not(std::move(f));
}

mcc_formula_t pushed(const petri_net_t& net, const mcc_formula_t& f, bool negate);

mcc_formula_t pushed_junction(const petri_net_t& net, const mcc_formula_t& f, bool negate)
{
    std::vector<mcc_formula_t> children;
    for (const mcc_formula_t& child : f.children)
        children.push_back(pushed(net, child, negate));
    // De Morgan: the children above took the negation, so the kind must flip with them.
    const bool conjunction = (f.kind == mcc_kind_t::conjunction) != negate;
    return junction(conjunction ? mcc_kind_t::conjunction : mcc_kind_t::disjunction, std::move(children));
}

// The formula, or its negation, in negation normal form.
mcc_formula_t pushed(const petri_net_t& net, const mcc_formula_t& f, bool negate)
{
    switch (f.kind) {
    case mcc_kind_t::truth:
    case mcc_kind_t::falsity:
        return mcc_constant((f.kind == mcc_kind_t::truth) != negate);
    case mcc_kind_t::conjunction:
    case mcc_kind_t::disjunction:
        return pushed_junction(net, f, negate);
    case mcc_kind_t::negation:
        return pushed(net, f.children.front(), !negate);
    case mcc_kind_t::integer_le:
        if (!negate)
            return comparison(f.left, f.right);
        {
            // Over integers the opposite of p <= 3 is 3 + 1 <= p.
            mcc_sum_t above = f.right;
            above.constant += 1;
            return comparison(std::move(above), f.left);
        }
    case mcc_kind_t::fireable:
        // The negation stays above the leaf unless fireability() gave a constant, which negated()
        // flips instead.
        return negate ? negated(fireability(net, f)) : fireability(net, f);
    }
    return f;
}

} // namespace

mcc_formula_t mcc_simplify(const petri_net_t& net, const mcc_formula_t& f)
{
    switch (f.kind) {
    case mcc_kind_t::conjunction:
    case mcc_kind_t::disjunction: {
        std::vector<mcc_formula_t> children;
        for (const mcc_formula_t& child : f.children)
            children.push_back(mcc_simplify(net, child));
        return junction(f.kind, std::move(children));
    }
    case mcc_kind_t::negation:
        return negated(mcc_simplify(net, f.children.front()));
    default:
        // Only constants, comparisons and `fireable` get here, so no negation is moved.
        return pushed(net, f, false);
    }
}

mcc_formula_t mcc_negation_normal_form(const petri_net_t& net, const mcc_formula_t& f)
{
    return pushed(net, f, false);
}

mcc_formula_t mcc_negated_normal_form(const petri_net_t& net, const mcc_formula_t& f)
{
    return pushed(net, f, true);
}

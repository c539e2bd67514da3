/*
 * Builds formula nodes and integer expressions by value. The node builders share one helper that
 * sets kind and children, and those that take place or transition lists sort them and drop
 * duplicates first, so that later steps can rely on ordered lists.
 */
#include "mcc/mcc_formula.h"

#include <algorithm>
#include <utility>

namespace {

void sort_distinct(std::vector<unsigned>& v)
{
    // std::unique only removes equal neighbours, so the sort has to come first: 3, 1, 3 becomes 1,
    // 3.
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

mcc_formula_t of_kind(mcc_kind_t kind, std::vector<mcc_formula_t> children)
{
    mcc_formula_t f;
    f.kind = kind;
    f.children = std::move(children);
    return f;
}

} // namespace

mcc_formula_t mcc_truth() { return of_kind(mcc_kind_t::truth, {}); }
mcc_formula_t mcc_falsity() { return of_kind(mcc_kind_t::falsity, {}); }
mcc_formula_t mcc_constant(bool value) { return value ? mcc_truth() : mcc_falsity(); }

mcc_formula_t mcc_and(std::vector<mcc_formula_t> children)
{
    return of_kind(mcc_kind_t::conjunction, std::move(children));
}

mcc_formula_t mcc_or(std::vector<mcc_formula_t> children)
{
    return of_kind(mcc_kind_t::disjunction, std::move(children));
}

mcc_formula_t mcc_not(mcc_formula_t child)
{
    // Filled by a move, because a braced initializer list would copy the whole child tree.
    std::vector<mcc_formula_t> children;
    children.push_back(std::move(child));
    return of_kind(mcc_kind_t::negation, std::move(children));
}

mcc_formula_t mcc_le(mcc_sum_t left, mcc_sum_t right)
{
    mcc_formula_t f = of_kind(mcc_kind_t::integer_le, {});
    // Each side is put in order on its own; a place that occurs on both sides stays on both.
    sort_distinct(left.places);
    sort_distinct(right.places);
    f.left = std::move(left);
    f.right = std::move(right);
    return f;
}

mcc_formula_t mcc_fireable(std::vector<unsigned> transitions)
{
    mcc_formula_t f = of_kind(mcc_kind_t::fireable, {});
    sort_distinct(transitions);
    f.transitions = std::move(transitions);
    return f;
}

mcc_sum_t mcc_tokens(std::vector<unsigned> places)
{
    sort_distinct(places);
    return mcc_sum_t{std::move(places), 0};
}

mcc_sum_t mcc_number(std::uint64_t value) { return mcc_sum_t{{}, value}; }

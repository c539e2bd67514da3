// The state formulas of the Model Checking Contest's reachability
// questions, over the markings of a net: the constants true and false,
// conjunction, disjunction, negation, `integer-le` of two integer
// expressions and `is-fireable` of transitions (at least one enabled).
// An integer expression is the sum of some places' tokens plus a constant:
// the contest's `integer-constant` has no places, its `tokens-count` no
// constant, and pushing a negation inward adds 1 to one side.
//
// Invariant: place and transition indices lie below the net's counts; the
// places of an expression and the transitions of `fireable` are sorted and
// distinct; a negation has exactly one child, a conjunction or disjunction
// any number (none: true and false respectively), every other kind none.
#pragma once

#include <cstdint>
#include <vector>

// sum of the places' tokens + constant
struct mcc_sum_t {
    std::vector<unsigned> places;
    std::uint64_t constant = 0;
};

enum class mcc_kind_t { truth, falsity, conjunction, disjunction, negation, integer_le, fireable };

struct mcc_formula_t {
    mcc_kind_t kind = mcc_kind_t::truth;
    std::vector<mcc_formula_t> children; // conjunction, disjunction, negation
    mcc_sum_t left, right;               // integer_le: left <= right
    std::vector<unsigned> transitions;   // fireable
};

mcc_formula_t mcc_truth();
mcc_formula_t mcc_falsity();
mcc_formula_t mcc_constant(bool value);
mcc_formula_t mcc_and(std::vector<mcc_formula_t> children);
mcc_formula_t mcc_or(std::vector<mcc_formula_t> children);
mcc_formula_t mcc_not(mcc_formula_t child);
// left <= right; the places of both are sorted and made distinct here.
mcc_formula_t mcc_le(mcc_sum_t left, mcc_sum_t right);
// Some of the transitions is enabled; sorted and made distinct here.
mcc_formula_t mcc_fireable(std::vector<unsigned> transitions);

// An expression of places alone, or of a constant alone.
mcc_sum_t mcc_tokens(std::vector<unsigned> places);
mcc_sum_t mcc_number(std::uint64_t value);

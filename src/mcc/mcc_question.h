// One question of a contest property file as the reader read it: its id,
// what it asks (EF of a state formula, AG of one, or the bound of some
// places' sum), and, when it could not be read, why; such a question gets
// no answer.
//
// Invariant: a readable question has an empty refusal; an EF or AG
// question's formula satisfies mcc_formula.h; a bound question's places are
// sorted and distinct.
#pragma once

#include "mcc/mcc_formula.h"

#include <string>
#include <vector>

enum class mcc_ask_t {
    reachable,  // exists-path finally: some reachable marking satisfies the formula
    invariant,  // all-paths globally: every reachable marking satisfies it
    place_bound // the largest sum of tokens of the places in a reachable marking
};

struct mcc_question_t {
    std::string id;
    mcc_ask_t ask = mcc_ask_t::reachable;
    mcc_formula_t formula;             // reachable, invariant
    std::vector<unsigned> bound_places; // place_bound
    std::string refusal;               // why it cannot be answered; empty when readable

    bool readable() const { return refusal.empty(); }
};

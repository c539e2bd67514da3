// Terms of a contest net's markings (a PNML net as the net model holds it)
// for the SMT-LIB obligations of contest evidence (contest_facts.h). A run
// is followed as the net fires: each step gives the places its transition
// touches fresh variables r<k>_<p> equal to their new counts, and keeps the
// other places' terms, so that a run's text grows with the places its
// transitions touch rather than with the net's size per step. The
// question's state formulas, a transition's enabling and the weighted sums
// of refutations and bounds are terms over any marking's terms.
//
// Invariant: a run's `at` has one term per place of its net, the marking
// after the steps stated so far.
#pragma once

#include "check/net_markings.h"
#include "mcc/mcc_formula.h"
#include "petri/petri_net.h"
#include "smtlib/net_terms.h"
#include "smtlib/smt_writer.h"

#include <set>
#include <string>
#include <vector>

namespace contest_terms {

using net_terms::terms_t;

struct run_terms_t {
    std::vector<std::string> at; // per place
    std::size_t steps = 0;
};

// The run's start: the initial marking's counts as numerals.
run_terms_t initial_run(const counts_t& m0);
// Declares and asserts, in the open obligation, that t fires at r.at, and
// moves r to the marking after it.
void fire(smt_writer& out, run_terms_t& r, const petri_transition_t& t);
terms_t terms_of(const run_terms_t& r); // valid while r is

// Terms over m<p>, recording the places they name (to be declared).
struct marking_vars_t {
    std::set<unsigned> named;
    terms_t terms();
    void declare(smt_writer& out) const; // each m<p> with (>= m<p> 0)
};

std::string enabled_term(const petri_transition_t& t, const terms_t& m);
std::string tokens_term(const std::vector<unsigned>& places, const terms_t& m);
std::string formula_term(const petri_net_t& net, const mcc_formula_t& f, const terms_t& m);

// The change of the weighted sum sum y[p] * m[p] when t fires, y given as a
// term per place ("" for weight 0); "" when t changes no weighed place.
std::string gain_term(const petri_transition_t& t, const std::vector<std::string>& y);

} // namespace contest_terms

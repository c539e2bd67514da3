// The linear relaxation (src/relax) put to use by the engines: built once
// from the net, it decides the target before the searches start when it
// rules it out, and with pruning it keeps the backward search from inserting
// and expanding predecessors it rules out (every state above one is ruled
// out too, and none is coverable, so the search loses no coverable state).
// The relaxation is used from one thread at a time: the main thread before
// the engines start, then the backward search alone.
#pragma once

#include "backward/bw_stores.h"
#include "model/net.h"

#include <cstdint>
#include <iosfwd>
#include <string>

enum relax_mode_t { relax_off = 0, relax_target = 1, relax_prune = 2 };
extern relax_mode_t relax_mode;

// "off", "target" or "prune"; throws std::logic_error otherwise.
relax_mode_t relax_mode_value(const std::string& text);

// Builds the relaxation of `model` (its target and initial state set; any
// earlier one is dropped) and asks it about the target, with the
// refinement. True when ruled out.
bool relaxation_rules_out_target(const Net& model);
// What ruled the target out ("marking equation" or "refinement"), or "".
const char* relaxation_decided_by();

// The share of the backward search's work that the solver's prune queries
// may take, counted in work that is the same on every run (never on the
// clock): the solver work of all prune queries (simplex iterations, each
// weighed by the size of its program, relaxation_t::ctr_solver_work) stays
// within `per_candidate` times the search's own work (the candidate
// predecessors it offered for filtering, plus one for each expansion) plus
// `allowance`. The solver is asked only when the bound of its marking
// equation's solve (relaxation_t::marking_equation_work_bound) fits what is
// left, and the query is capped by what is left: a solve that would pass
// it is not started, and the state is not ruled out. Otherwise the kept
// invariants and refinement certificates alone answer ("not ruled out"
// unless one of them rules the state out). So the solver work of the prune
// queries never passes the budget.
//
// The defaults: on a net of 5,600 places and 10,400 transitions a unit of
// solver work took about 0.6 ns and a candidate about 30 us of the search's
// own time, so that 16,384 units per candidate gave the solver a quarter
// of the run there (15 of 60 s); the allowance is some twenty worst-case
// marking equations on a net of a few hundred places and transitions.
struct relax_prune_budget_t {
    std::uint64_t per_candidate = 16384;
    std::uint64_t allowance = std::uint64_t(1) << 25;
};
extern relax_prune_budget_t relax_prune_budget;

// With pruning on: removes (and frees) the predecessors that the relaxation
// rules out. Cheap checks with invariants found earlier come first; solver
// queries stay within the budget and stop when they rarely rule anything
// out.
void relax_filter_predecessors(pred_list_t& preds);

// Predecessors dropped since the relaxation was built, and the states the
// refinement ruled out (run then or kept from earlier; a state counts when
// first asked about).
std::uint64_t relax_pruned_predecessors();
std::uint64_t relax_refined_predecessors();

// The budget's figures since the relaxation was built.
struct relax_prune_work_t {
    std::uint64_t ctr_search_work = 0;       // candidates offered, plus one per expansion
    std::uint64_t ctr_prune_iterations = 0;  // simplex iterations of the solver's prune queries
    std::uint64_t ctr_prune_work = 0;        // their solver work, which the budget bounds
    std::uint64_t ctr_over_budget = 0;       // solver queries not asked: the budget left was too small
    std::uint64_t ctr_cut_by_budget = 0;     // asked, and ended by what was left of the budget
    std::uint64_t ctr_solver_prune_queries = 0;
    std::uint64_t ctr_predecessors_asked = 0;
    std::uint64_t ctr_predecessors_pruned = 0;
    bool built = false; // a relaxation was built
};
relax_prune_work_t relax_prune_work();
// The solver work the budget allows in all at this point of the search.
std::uint64_t relax_prune_budget_now();

// The relaxation's statistics block (nothing when it was not built).
void print_relax_statistics(std::ostream& out);
// Drops the relaxation (between problems in one process, and at the end).
void reset_relaxation();

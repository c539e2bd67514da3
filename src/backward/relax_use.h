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

// With pruning on: removes (and frees) the predecessors that the relaxation
// rules out. Cheap checks with invariants found earlier come first; solver
// queries stop when they rarely rule anything out.
void relax_filter_predecessors(pred_list_t& preds);

// Predecessors dropped since the relaxation was built, and the states the
// refinement ruled out (run then or kept from earlier; a state counts when
// first asked about).
std::uint64_t relax_pruned_predecessors();
std::uint64_t relax_refined_predecessors();

// The relaxation's statistics block (nothing when it was not built).
void print_relax_statistics(std::ostream& out);
// Drops the relaxation (between problems in one process, and at the end).
void reset_relaxation();

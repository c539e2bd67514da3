// Snapshots of the backward search graph as search-graph files (run/graph.h
// says what every such file holds and how it is written).
#pragma once

#include "backward/bw_stores.h"
#include "core/antichain.h"
#include "core/bstate.h"
#include "model/graph_label.h"
#include "run/settings.h"

#include <iosfwd>
#include <string>

// The file name of a backward snapshot: `<net.filename>.bw-graph.it_`, both
// counters zero-padded to at least five digits and joined by "-", the
// suffix and ".dot".
std::string bw_graph_file_name(unsigned w_iteration, unsigned p_iteration, const std::string& suffix);

// Writes a snapshot of the backward search graph: node lines for the
// minimal states of M (sleeping roots left out) and for the non-minimal
// states of N, the predecessor edges of the search trees reachable from
// them, and the blocked-by edges reachable from the maximal non-minimal
// states of O. `current` is the state being processed (compared by
// identity only; may be null). In the `dot` dialect every node is labelled
// with its state (model/graph_label.h), also one that only an edge names.
void print_dot_search_graph(const vec_antichain_t& M, const non_minimals_t& N, const vec_antichain_t& O,
                            bstate_t current, unsigned w_iteration, unsigned p_iteration, const std::string& suffix);

// Writes the attribute list of one backward state, "[...];" without a line
// break, in the given dialect (nothing for `none`); in `dot` it begins with
// the state's label (model/graph_label.h).
void dot_state_out(bstate_t s, bstate_t current, graph_type_t type, const graph_labels_t& labels, std::ostream& out);

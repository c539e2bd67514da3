// Search-graph files for inspecting a run: the forward exploration tree and
// snapshots of the backward search graph, as Graphviz "digraph" text in one
// of two dialects chosen by `graph_type`: `dot` (attributes the Graphviz
// renderer understands) or `tikz` (style classes and LaTeX labels for a
// dot-to-TikZ converter). The callers test `graph_type` against `none`
// before calling, so nothing here runs when no graph is wanted.
//
// Node names are the states' identifiers (`OState::str_id`, `BState::id_str`)
// in double quotes. Every file begins with "digraph BDD {" and ends with "}".
// Each file is written whole under a temporary name and renamed
// (output_files.h); the first file that cannot be written is reported on
// standard error and in the run's report, and the search goes on.
#pragma once

#include "core/antichain.h"
#include "core/bstate.h"
#include "core/ostate.h"
#include "kestrel/bw_stores.h"
#include "kestrel/settings.h"

#include <iosfwd>
#include <string>

// Edge and node styles of the `dot` dialect.
extern const std::string accel_edge_style;         // forward acceleration edge
extern const std::string DOT_local_edge_style;     // predecessor edge inside one search tree
extern const std::string DOT_non_local_edge_style; // predecessor edge between trees
extern const std::string DOT_blocks_edge_style;    // blocked-by edge
extern const std::string DOT_source_shape;         // root of a search tree
extern const std::string DOT_non_source_shape;     // any other state
extern const std::string DOT_current_style;        // the state being processed
extern const std::string DOT_pending_fillcolor;    // status blocked or pending
extern const std::string DOT_processed_fillcolor;  // status processed_blocked or processed
extern const std::string DOT_nonblocked_style;     // status processed or pending
extern const std::string DOT_blocked_style;        // status blocked or processed_blocked
extern const std::string DOT_non_prune_fontcolor;  // every state with a status

// Writes the forward exploration tree to `<net.filename>.fw-tree.dot`: per
// state its node line, the edge from its parent (dashed for a broadcast
// step) and the edge to the ancestor it was accelerated against; the
// initial state is ranked as the source.
void print_dot_search_graph(const ostate_set_t& forward_set);

// The file name of a backward snapshot: `<net.filename>.bw-graph.it_`, both
// counters zero-padded to at least five digits and joined by "-", the
// suffix and ".dot".
std::string bw_graph_file_name(unsigned witeration, unsigned piteration, const std::string& suffix);

// Writes a snapshot of the backward search graph: node lines for the
// minimal states of M (sleeping roots left out) and for the non-minimal
// states of N, the predecessor edges of the search trees reachable from
// them, and the blocked-by edges reachable from the maximal non-minimal
// states of O. `current` is the state being processed (compared by
// identity only; may be null).
void print_dot_search_graph(const vec_antichain_t& M, const non_minimals_t& N, const vec_antichain_t& O,
                            bstate_t current, unsigned witeration, unsigned piteration, const std::string& suffix);

// Writes the attribute list of one backward state, "[...];" without a line
// break, in the given dialect (nothing for `none`).
void dot_state_out(bstate_t s, bstate_t current, graph_type_t type, std::ostream& out);

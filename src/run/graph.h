// Search-graph files for inspecting a run: the forward exploration tree
// (forward/fw_graph.h) and snapshots of the backward search graph
// (backward/bw_graph.h), as Graphviz "digraph" text in one of two dialects
// chosen by `graph_type`: `dot` (attributes the Graphviz renderer
// understands) or `tikz` (style classes and LaTeX labels for a dot-to-TikZ
// converter). The callers test `graph_type` against `none` before calling,
// so nothing here runs when no graph is wanted. This header holds what both
// searches' graphs share: the styles of the `dot` dialect, node names and
// the writing of a file.
//
// Node names are the states' identifiers (`OState::str_id`, `BState::id_str`)
// in double quotes. Every file begins with "digraph BDD {" and ends with "}".
// Each file is written whole under a temporary name and renamed
// (output_files.h); the first file that cannot be written, by either search,
// is reported on standard error and in the run's report, and the search goes
// on.
#pragma once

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

// `id` in double quotes: a node name.
std::string dot_quoted(const std::string& id);

// Writes one graph file whole. The first file that cannot be written is
// reported; later failures (likely the same cause, once per snapshot) are
// not repeated.
void write_graph_file(const std::string& name, const std::string& text);

// The graph files the searches of this run have written or tried to write
// (one that failed is reported as it fails): none when no search got to
// write one, which the program then says.
unsigned graph_files_due();

// The forward exploration tree as a search-graph file (run/graph.h says
// what every such file holds and how it is written).
#pragma once

#include "core/ostate.h"

// Writes the forward exploration tree to `<net.filename>.fw-tree.dot`: per
// state its node line, the edge from its parent (dashed for a broadcast
// step) and the edge to the ancestor it was accelerated against; the
// initial state is ranked as the source.
void print_dot_search_graph(const ostate_set_t& forward_set);

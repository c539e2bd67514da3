/*
 * Writes the forward search's states as a Graphviz digraph in one pass over the set. Edges come
 * from the parent and acceleration pointers, so the states these point to must still be alive when
 * it runs.
 */
#include "forward/fw_graph.h"

#include "model/net.h"
#include "run/graph.h"
#include "run/settings.h"

#include <ostream>
#include <sstream>

namespace {

std::string ID(const OState* s) { return dot_quoted(s->str_id()); }

// One forward state: source rank (initial state), node line, parent edge,
// acceleration edge.
void write_forward_state(const OState* s, graph_type_t type, std::ostream& out)
{
    // Only a state without a parent is ranked as source, and it gets no incoming tree edge here.
    if (!s->parent)
        out << "{rank=source; " << ID(s) << "}\n";
    out << ID(s) << " [lblstyle=\"kmnode\",texlbl=\"" << s->str_latex() << "\"];\n";
    if (s->parent) {
        out << ID(s->parent) << " -> " << ID(s);
        if (type == tikz)
            out << (s->via_broadcast ? "[style=transfer_trans];" : "[style=thread_trans];");
        else
            out << (s->via_broadcast ? "[style=dashed];" : ";");
        out << "\n";
    }
    // Points from the accelerated state back to its ancestor, against the direction of the tree
    // edges.
    if (s->accel_from) {
        out << ID(s) << " -> " << ID(s->accel_from);
        if (type == tikz)
            out << "[style=accel_edge];";
        else
            out << " [" << accel_edge_style << "];";
        out << "\n";
    }
}

} // namespace

void print_dot_search_graph(const ostate_set_t& forward_set)
{
    std::ostringstream out;
    out << "digraph BDD {\n";
    for (const OState* s : forward_set)
        write_forward_state(s, graph_type, out);
    out << "}\n";
    write_graph_file(net.filename + ".fw-tree.dot", out.str());
}

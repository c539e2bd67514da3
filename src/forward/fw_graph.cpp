/*
 * Builds the whole graph as text in memory, in one pass over the given states, and hands it over
 * for writing in a single call. Edges are written from the child's side, through its parent and
 * accel_from pointers, so the states behind those pointers must still be alive, even when the set
 * does not hold them.
 */
#include "forward/fw_graph.h"

#include "model/graph_label.h"
#include "model/net.h"
#include "run/graph.h"
#include "run/settings.h"

#include <ostream>
#include <sstream>
#include <vector>

namespace {

std::string ID(const OState* s) { return dot_quoted(s->str_id()); }

// One forward state: source rank (initial state), node line, parent edge,
// acceleration edge.
void write_forward_state(const OState* s, graph_type_t type, const graph_labels_t& labels, std::ostream& out)
{
    if (!s->parent)
        out << "{rank=source; " << ID(s) << "}\n";
    if (type == tikz) {
        out << ID(s) << " [lblstyle=\"kmnode\",texlbl=\"" << s->str_latex() << "\"];\n";
    } else {
        const std::vector<unsigned> omegas(s->unbounded.begin(), s->unbounded.end());
        out << ID(s) << " [label=" << dot_label(labels(s->shared, s->bounded, omegas)) << "];\n";
    }
    if (s->parent) {
        out << ID(s->parent) << " -> " << ID(s);
        if (type == tikz)
            out << (s->via_broadcast ? "[style=transfer_trans];" : "[style=thread_trans];");
        else
            out << (s->via_broadcast ? "[style=dashed];" : ";");
        out << "\n";
    }
    // This edge runs from the accelerated state back to the ancestor: a state t accelerated
    // against its own parent s gets both s -> t and t -> s.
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
    const graph_labels_t labels;
    for (const OState* s : forward_set)
        write_forward_state(s, graph_type, labels, out);
    out << "}\n";
    write_graph_file(net.filename + ".fw-tree.dot", out.str());
}

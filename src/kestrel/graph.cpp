/*
 * Turns the search states into Graphviz text, built up in memory and written out only once it is
 * complete. The forward graph needs a single pass over its set, because each state points to its
 * own parent and acceleration ancestor. A backward snapshot first writes node lines for states of
 * M and N, then walks the predecessor edges from those same states with a shared stack and seen
 * set, and last follows the blocked-by links from O in a walk of its own. The global graph_type
 * selects the dialect.
 */
#include "kestrel/graph.h"

#include "kestrel/net.h"
#include "kestrel/output_files.h"

#include <atomic>
#include <cassert>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <unordered_set>
#include <vector>

// The declarations in graph.h give these constants external linkage; without them a
// namespace-scope const would be local to this translation unit. The edge styles are complete
// attribute lists that go between brackets as they stand, while the others are single attribute
// values.
const std::string accel_edge_style = "style=dotted,arrowhead=tee,arrowsize=\"0.5\"";
const std::string DOT_local_edge_style = "style=solid,arrowsize=\".75\"";
const std::string DOT_non_local_edge_style = "style=solid,arrowhead=dot,arrowsize=\".75\"";
const std::string DOT_blocks_edge_style = "style=dashed,arrowhead=tee,arrowsize=\"1.25\"";
const std::string DOT_source_shape = "box";
const std::string DOT_non_source_shape = "diamond";
const std::string DOT_current_style = "rounded";
const std::string DOT_pending_fillcolor = "grey";
const std::string DOT_processed_fillcolor = "green";
const std::string DOT_nonblocked_style = "filled";
const std::string DOT_blocked_style = "filled,diagonals";
const std::string DOT_non_prune_fontcolor = "black";

namespace {

// Nothing is escaped, so an identifier must not contain a double quote itself.
std::string quoted(const std::string& id) { return "\"" + id + "\""; }
std::string ID(const OState* s) { return quoted(s->str_id()); }
std::string ID(bstate_t s) { return quoted(s->id_str()); }

// Writes one graph file whole. The first file that cannot be written is
// reported; later failures (likely the same cause, once per snapshot) are
// not repeated.
void write_graph_file(const std::string& name, const std::string& text)
{
    // One flag for forward and backward graphs alike, so a failure in either silences later
    // reports from both.
    static std::atomic<bool> failed{false};
    try {
        write_file_atomically(name, text, "search graph");
    } catch (const std::runtime_error& e) {
        // The exchange sets the flag and returns its old value in one step, so of two threads
        // failing together just one reports.
        if (!failed.exchange(true))
            note_write_failure(e.what());
    }
}

bool is_blocked(BState::status_t st) { return st == BState::blocked || st == BState::processed_blocked; }
// Reads through nb, which must not be null.
bool is_sleeping(bstate_t s) { return s->nb->sleeping; }

// One forward state: source rank (initial state), node line, parent edge,
// acceleration edge.
void write_forward_state(const OState* s, graph_type_t type, std::ostream& out)
{
    if (!s->parent)
        out << "{rank=source; " << ID(s) << "}\n";
    // The node line is the same in both dialects; the type affects only the edges below.
    out << ID(s) << " [lblstyle=\"kmnode\",texlbl=\"" << s->str_latex() << "\"];\n";
    if (s->parent) {
        out << ID(s->parent) << " -> " << ID(s);
        if (type == tikz)
            out << (s->via_broadcast ? "[style=transfer_trans];" : "[style=thread_trans];");
        else
            out << (s->via_broadcast ? "[style=dashed];" : ";");
        out << "\n";
    }
    // This edge runs from the state back to its ancestor, against the direction of the parent
    // edge.
    if (s->accel_from) {
        out << ID(s) << " -> " << ID(s->accel_from);
        if (type == tikz)
            out << "[style=accel_edge];";
        else
            out << " [" << accel_edge_style << "];";
        out << "\n";
    }
}

void write_node_line(bstate_t s, bstate_t current, std::ostream& out)
{
    out << ID(s) << " ";
    dot_state_out(s, current, graph_type, out);
    out << "\n";
}

void write_predecessor_edge(bstate_t x, bstate_t y, std::ostream& out)
{
    // Two states belong to the same tree when their src is equal. The tikz dialect also encodes
    // whether y, the predecessor, is blocked or sleeping; the dot dialect shows only the tree
    // distinction.
    const bool same_tree = x->nb->src == y->nb->src;
    out << ID(x) << " -> " << ID(y);
    if (graph_type == tikz) {
        out << " [style=\"" << (same_tree ? "localpredecessoredge" : "nonlocalpredecessoredge")
            << (is_blocked(y->nb->status) ? ",toblocked" : ",tononblocked") << (is_sleeping(y) ? ",sleeping" : "")
            << "\"];";
    } else {
        out << " [" << (same_tree ? DOT_local_edge_style : DOT_non_local_edge_style) << "];";
    }
    out << "\n";
}

void write_blocks_edge(bstate_t x, bstate_t y, std::ostream& out)
{
    out << ID(x) << " -> " << ID(y);
    if (graph_type == tikz)
        out << " [style=\"blockedby\"];";
    else
        out << " [" << DOT_blocks_edge_style << "];";
    out << "\n";
}

typedef std::unordered_set<bstate_t> seen_t; // by pointer identity
typedef std::vector<bstate_t> state_stack_t;

// Predecessor edges of every state on the stack; predecessors not seen yet
// are explored in turn (they get edges but no node line).
void write_predecessor_edges(state_stack_t& stack, seen_t& seen, std::ostream& out)
{
    while (!stack.empty()) {
        const bstate_t x = stack.back();
        stack.pop_back();
        assert(x->nb);
        // Edges are written before the seen test, so a predecessor reached from two states gets
        // both edges although it is expanded once. Marking it when it is pushed keeps it from
        // entering the stack twice and makes the walk end on cycles.
        for (bstate_t y : x->nb->pre)
            write_predecessor_edge(x, y, out);
        for (bstate_t y : x->nb->pre)
            if (seen.insert(y).second)
                stack.push_back(y);
    }
}

// Blocked-by edges from the maximal non-minimal states down, each state
// expanded once.
void write_blocked_by_edges(const vec_antichain_t& O, std::ostream& out)
{
    // A fresh set, because a state already visited over predecessor edges must still be expanded
    // over its blocked-by links.
    seen_t seen;
    state_stack_t stack;
    for (unsigned i = 0; i < O.sets.size(); ++i)
        for (bstate_t s : O.M_cref(i))
            stack.push_back(s);
    while (!stack.empty()) {
        const bstate_t x = stack.back();
        stack.pop_back();
        // States are marked when popped, not when pushed, so one can wait on the stack several
        // times. If A and B are both blocked by C, C is pushed twice and both edges are written,
        // but its own links are followed once.
        if (!seen.insert(x).second)
            continue;
        assert(x->bl && x->bl != BState::new_marker());
        for (bstate_t y : x->bl->blocked_by) {
            stack.push_back(y);
            write_blocks_edge(x, y, out);
        }
    }
}

void tikz_state_out(bstate_t s, bstate_t current, std::ostream& out)
{
    const BState::status_t st = s->nb->status;
    out << "[lblstyle=\"" << (s->nb->is_source ? "query," : "nonquery,");
    // The current state counts as pending whatever its status. A source that is processed, awake
    // and not current gets "query,processed,nonblocked,notpruned,notsleeping"; as the current
    // state it gets "pending" in place of "processed".
    if (s == current || st == BState::blocked || st == BState::pending)
        out << "pending,";
    else if (st == BState::processed_blocked || st == BState::processed)
        out << "processed,";
    if (is_blocked(st))
        out << "blocked";
    else if (st == BState::processed || st == BState::pending)
        out << "nonblocked";
    out << ",notpruned" << (is_sleeping(s) ? ",sleeping" : ",notsleeping") << "\"";
    out << ",texlbl=\"" << s->str_latex() << "\"];";
}

void graphviz_state_out(bstate_t s, bstate_t current, std::ostream& out)
{
    const std::string shape = s->nb->is_source ? DOT_source_shape : DOT_non_source_shape;
    std::string style, fill, font;
    if (s == current)
        style += "," + DOT_current_style + ",";
    // The status carries two separate facts: the fill colour tells whether the state was
    // processed, the style whether it is blocked. A processed_blocked state is thus green with
    // diagonals.
    switch (s->nb->status) {
    case BState::blocked:
        fill = DOT_pending_fillcolor;
        style += DOT_blocked_style;
        break;
    case BState::processed_blocked:
        fill = DOT_processed_fillcolor;
        style += DOT_blocked_style;
        break;
    case BState::processed:
        fill = DOT_processed_fillcolor;
        style += DOT_nonblocked_style;
        break;
    case BState::pending:
        fill = DOT_pending_fillcolor;
        style += DOT_nonblocked_style;
        break;
    case BState::undef:
        break;
    }
    if (s->nb->status != BState::undef)
        font = DOT_non_prune_fontcolor;
    // The style value needs its quotes because it can contain commas, as in "filled,diagonals".
    out << "[fontcolor=" << font << ", fillcolor=" << fill << ", style=\"" << style << "\", shape=\"" << shape
        << "\"];";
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

std::string bw_graph_file_name(unsigned witeration, unsigned piteration, const std::string& suffix)
{
    char counters[32];
    // Counters 3 and 12 give "00003-00012". The padding makes names sort by iteration up to 99999;
    // larger counters are printed in full, and two 32-bit values still fit the buffer.
    std::snprintf(counters, sizeof counters, "%05u-%05u", witeration, piteration);
    return net.filename + ".bw-graph.it_" + counters + suffix + ".dot";
}

void print_dot_search_graph(const vec_antichain_t& M, const non_minimals_t& N, const vec_antichain_t& O,
                            bstate_t current, unsigned witeration, unsigned piteration, const std::string& suffix)
{
    std::ostringstream out;
    out << "digraph BDD {\n";

    seen_t seen;
    state_stack_t stack;
    for (unsigned i = 0; i < M.sets.size(); ++i)
        for (bstate_t s : M.M_cref(i)) {
            // Skipped before it enters the seen set, so a sleeping root that is a predecessor of
            // some other state is still reached and expanded by the edge walk.
            if (is_sleeping(s))
                continue;
            seen.insert(s);
            stack.push_back(s);
            write_node_line(s, current, out);
        }
    for (bstate_t s : N) {
        seen.insert(s);
        stack.push_back(s);
        write_node_line(s, current, out);
    }
    write_predecessor_edges(stack, seen, out);
    write_blocked_by_edges(O, out);

    out << "}\n";
    write_graph_file(bw_graph_file_name(witeration, piteration, suffix), out.str());
}

void dot_state_out(bstate_t s, bstate_t current, graph_type_t type, std::ostream& out)
{
    assert(s->nb);
    if (type == tikz)
        tikz_state_out(s, current, out);
    else if (type == dot)
        graphviz_state_out(s, current, out);
}

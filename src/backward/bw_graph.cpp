/*
 * Turns the current stores of the backward search into the text of one graph and hands it over for
 * writing under a name built from the two iteration counters. Minimal and non-minimal states get
 * their node lines first, and the same states seed the walk over the search trees. A second walk
 * then follows the blocking graph downwards from the maximal non-minimal states. Both walks share
 * one snapshot record, which remembers who has a node line and who was only named by an edge, so
 * node lines must come before edges and the late labels last.
 */
#include "backward/bw_graph.h"

#include "model/graph_label.h"
#include "model/net.h"
#include "run/graph.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <unordered_set>
#include <vector>

namespace {

// Node lines, edges and late label lines must all name a state through this one function, or the
// graph would show one state as several nodes.
std::string ID(bstate_t s) { return dot_quoted(s->id_str()); }

bool is_blocked(BState::status_t st) { return st == BState::blocked || st == BState::processed_blocked; }
bool is_sleeping(bstate_t s) { return s->nb->sleeping; }

std::string label_of(bstate_t s, const graph_labels_t& labels) { return labels(s->shared, s->local); }

// What a snapshot is written with: the labels, and in the `dot` dialect the
// states that edges name without a node line of their own, which get a
// line with their label at the end so that every node reads as a state.
struct snapshot_t {
    std::ostream& out;
    bstate_t current;
    graph_labels_t labels;
    std::unordered_set<bstate_t> named;
    // A vector, so that the late labels come out in the order of first mention.
    std::vector<bstate_t> mentioned;

    void node_line(bstate_t s)
    {
        named.insert(s);
        out << ID(s) << " ";
        dot_state_out(s, current, graph_type, labels, out);
        out << "\n";
    }

    void mention(bstate_t s)
    {
        // Only the `dot` dialect needs late labels, so in the others nothing is collected.
        if (graph_type == dot && !named.count(s) && std::find(mentioned.begin(), mentioned.end(), s) == mentioned.end())
            mentioned.push_back(s);
    }

    void label_lines()
    {
        for (bstate_t s : mentioned)
            if (!named.count(s))
                out << ID(s) << " [label=" << dot_label(label_of(s, labels)) << "];\n";
    }
};

// y is a predecessor of x, so the arrow points against the direction in which the net moves. The
// edge counts as local when both states have the same root.
void write_predecessor_edge(bstate_t x, bstate_t y, snapshot_t& snap)
{
    std::ostream& out = snap.out;
    snap.mention(x);
    snap.mention(y);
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

// x is the larger state and y one that blocks it, so the arrow runs from larger to smaller.
void write_blocks_edge(bstate_t x, bstate_t y, snapshot_t& snap)
{
    std::ostream& out = snap.out;
    snap.mention(x);
    snap.mention(y);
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
void write_predecessor_edges(state_stack_t& stack, seen_t& seen, snapshot_t& snap)
{
    // Every state on the stack must already be in `seen`; otherwise it could be pushed again and
    // its edges written twice.
    while (!stack.empty()) {
        const bstate_t x = stack.back();
        stack.pop_back();
        assert(x->nb);
        for (bstate_t y : x->nb->pre)
            write_predecessor_edge(x, y, snap);
        // The edge is written for each predecessor, the push happens only for new ones: if x has
        // predecessors a (seen) and b (new), both edges appear but only b is explored.
        for (bstate_t y : x->nb->pre)
            if (seen.insert(y).second)
                stack.push_back(y);
    }
}

// Blocked-by edges from the maximal non-minimal states down, each state
// expanded once.
void write_blocked_by_edges(const vec_antichain_t& O, snapshot_t& snap)
{
    seen_t seen;
    state_stack_t stack;
    for (unsigned i = 0; i < O.sets.size(); ++i)
        for (bstate_t s : O.M_cref(i))
            stack.push_back(s);
    while (!stack.empty()) {
        const bstate_t x = stack.back();
        stack.pop_back();
        // States are marked when popped, not when pushed. If a and b are both blocked by c, c is
        // pushed twice; the second pop is dropped, so both edges into c appear but those leaving c
        // are written once.
        if (!seen.insert(x).second)
            continue;
        // The new-state marker is not a real blocking record and must not be followed.
        assert(x->bl && x->bl != BState::new_marker());
        for (bstate_t y : x->bl->blocked_by) {
            stack.push_back(y);
            write_blocks_edge(x, y, snap);
        }
    }
}

void tikz_state_out(bstate_t s, bstate_t current, std::ostream& out)
{
    const BState::status_t st = s->nb->status;
    out << "[lblstyle=\"" << (s->nb->is_source ? "query," : "nonquery,");
    // The state being processed is shown as pending whatever its status. Another state that is
    // processed_blocked, no source and awake yields
    // "nonquery,processed,blocked,notpruned,notsleeping".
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

void graphviz_state_out(bstate_t s, bstate_t current, const graph_labels_t& labels, std::ostream& out)
{
    const std::string shape = s->nb->is_source ? DOT_source_shape : DOT_non_source_shape;
    std::string style, fill, font;
    if (s == current)
        style += "," + DOT_current_style + ",";
    // The four statuses combine two independent facts: the fill tells whether the state was
    // expanded, the style whether it is blocked.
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
    out << "[label=" << dot_label(label_of(s, labels)) << ", fontcolor=" << font << ", fillcolor=" << fill << ", style=\"" << style << "\", shape=\"" << shape
        << "\"];";
}

} // namespace

std::string bw_graph_file_name(unsigned w_iteration, unsigned p_iteration, const std::string& suffix)
{
    // Two 32-bit counters take at most 10 digits each, so with the dash and the terminator 22
    // characters are enough.
    char counters[32];
    std::snprintf(counters, sizeof counters, "%05u-%05u", w_iteration, p_iteration);
    return net.filename + ".bw-graph.it_" + counters + suffix + ".dot";
}

void print_dot_search_graph(const vec_antichain_t& M, const non_minimals_t& N, const vec_antichain_t& O,
                            bstate_t current, unsigned w_iteration, unsigned p_iteration, const std::string& suffix)
{
    std::ostringstream out;
    out << "digraph BDD {\n";
    snapshot_t snap{out, current, {}, {}, {}};
    seen_t seen;
    state_stack_t stack;
    for (unsigned i = 0; i < M.sets.size(); ++i)
        for (bstate_t s : M.M_cref(i)) {
            // A skipped root also stays out of `seen`; if a blocked-by edge names it later, it is
            // still labelled through the mentioned states.
            if (is_sleeping(s))
                continue;
            seen.insert(s);
            stack.push_back(s);
            snap.node_line(s);
        }
    // Sleeping is not tested here: a blocked root in N can sleep too, and it gets its node line.
    for (bstate_t s : N) {
        seen.insert(s);
        stack.push_back(s);
        snap.node_line(s);
    }
    write_predecessor_edges(stack, seen, snap);
    write_blocked_by_edges(O, snap);
    snap.label_lines();
    out << "}\n";
    write_graph_file(bw_graph_file_name(w_iteration, p_iteration, suffix), out.str());
}

void dot_state_out(bstate_t s, bstate_t current, graph_type_t type, const graph_labels_t& labels, std::ostream& out)
{
    // Both dialect writers read status and source flag through `nb` without a check of their own.
    assert(s->nb);
    if (type == tikz)
        tikz_state_out(s, current, out);
    else if (type == dot)
        graphviz_state_out(s, current, labels, out);
}

// The search-graph writers: exact text of small hand-built graphs in both
// dialects, file names, the unwritable-file error, and that Graphviz reads
// every file written.
#include "backward/bw_graph.h"
#include "forward/fw_graph.h"
#include "model/net.h"
#include "process_state_guard.h"
#include "run/output_files.h"
#include "run/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Returns the whole content of the file. A file that can't be opened fails an expectation but
// doesn't stop the test: the result is then an empty string, so the caller's text comparison fails
// as well.
std::string slurp(const std::string& path)
{
    std::ifstream in(path);
    EXPECT_TRUE(in.is_open()) << path;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The shell's `command -v` exits with 0 when `dot` is found on PATH. Both output streams are
// discarded, so the probe leaves nothing in the test log.
bool graphviz_available() { return std::system("command -v dot >/dev/null 2>&1") == 0; }

// Each test writes into its own temporary directory, with net.filename
// pointing at a (never created) input file inside it.
class GraphFiles : public ::testing::Test
{
protected:
    fs::path dir;
    // Paths passed to `read`, in order. A test may redirect the last entry when the file it names
    // is about to be overwritten.
    std::vector<std::string> written;

    void SetUp() override
    {
        net.reset();
        // `mkdtemp` replaces the six X characters in place, so the template has to be a writable
        // string, and `dir` can be set only after the call.
        std::string tmpl = (fs::temp_directory_path() / "kestrel-graph-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        // The writers derive their output names from `net.filename`, so this is what sends every
        // graph file into the temporary directory.
        net.filename = (dir / "a.tts").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    // As a fixture member the guard is constructed before `SetUp` runs, so it is in place before
    // the tests change `net`, `graph_type` or the dimensions in `BState`.
    const process_state_guard guard; // restored after TearDown

    // The whole file, remembered for the Graphviz check.
    std::string read(const std::string& path)
    {
        written.push_back(path);
        return slurp(path);
    }

    // Call this last in a test: without Graphviz it marks the test as skipped, and by then the
    // exact-text comparisons have already run. Failures are expectations, so each rejected file is
    // reported together with its content.
    void expect_graphviz_accepts_written()
    {
        if (!graphviz_available())
            GTEST_SKIP() << "Graphviz dot is not on PATH";
        // Without this, a test that forgot to use `read` would pass the loop below without
        // checking a file.
        ASSERT_FALSE(written.empty());
        for (const std::string& f : written) {
            // The SVG is thrown away because only the exit status matters. The single quotes keep
            // the shell from splitting or expanding the path.
            const std::string cmd = "dot -Tsvg '" + f + "' -o /dev/null 2>/dev/null";
            EXPECT_EQ(std::system(cmd.c_str()), 0) << "Graphviz rejects " << f << ":\n" << slurp(f);
        }
    }
};

// ---------------------------------------------------------------- forward

// Root (initial, omega in 0), a thread successor, and a broadcast successor
// of that which was accelerated against the root.
struct ForwardTree {
    OState r{0};
    OState a{1};
    OState b{2};
    // Holds pointers to the three members above, as `parent` and `accel_from` do. A copy of this
    // struct would still point into the original, so use it in place.
    ostate_set_t set;

    ForwardTree()
    {
        // The fields set here reappear in the node names: `a`, with shared state 1, bounded local
        // 1, unbounded local 0 and depth 1, is written as `s1b1u0_d1`.
        r.unbounded = {0};
        a.bounded = {1};
        a.unbounded = {0};
        a.parent = &r;
        a.depth = 1;
        b.unbounded = {0, 1};
        b.parent = &a;
        b.depth = 2;
        // Selects the edge style from the parent: dashed in dot and `transfer_trans` in tikz,
        // where the plain successor `a` gets an unstyled edge and `thread_trans`.
        b.via_broadcast = true;
        // Adds a second edge out of `b`, pointing back to the state it was accelerated against. It
        // is separate from the tree edge that comes from `parent`.
        b.accel_from = &r;
        set = {&r, &a, &b};
    }
};

TEST_F(GraphFiles, ForwardTreeExactTextInBothDialects)
{
    ForwardTree t;
    struct Case {
        graph_type_t type;
        // Keyed by state because the set's iteration order isn't known in advance. Each block
        // holds the node line, then the edges written with that state, including the line breaks.
        std::map<const OState*, std::string> block; // the lines of each state
    };
    // The line breaks inside these raw strings are part of the expected text. The root has no
    // parent, so its tikz block is this string alone, while the other two states get edges
    // appended below.
    const std::string r_node = R"({rank=source; "s0u0_d0"}
"s0u0_d0" [lblstyle="kmnode",texlbl="$\graphconf{0}{0^\omega}$"];
)";
    const std::string a_node = R"("s1b1u0_d1" [lblstyle="kmnode",texlbl="$\graphconf{1}{0^\omega,1^1}$"];
)";
    const std::string b_node = R"("s2u0u1_d2" [lblstyle="kmnode",texlbl="$\graphconf{2}{0^\omega,1^\omega}$"];
)";
    // Graphviz shows the label: the state as the command line writes it.
    const std::vector<Case> cases = {
        {dot,
         {{&t.r, R"({rank=source; "s0u0_d0"}
"s0u0_d0" [label="0| omega 0"];
)"},
          {&t.a, R"("s1b1u0_d1" [label="1|1 omega 0"];
"s0u0_d0" -> "s1b1u0_d1";
)"},
          {&t.b, R"("s2u0u1_d2" [label="2| omega 0,1"];
"s1b1u0_d1" -> "s2u0u1_d2"[style=dashed];
"s2u0u1_d2" -> "s0u0_d0" [style=dotted,arrowhead=tee,arrowsize="0.5"];
)"}}},
        {tikz,
         {{&t.r, r_node},
          {&t.a, a_node + R"("s0u0_d0" -> "s1b1u0_d1"[style=thread_trans];
)"},
          {&t.b, b_node + R"("s1b1u0_d1" -> "s2u0u1_d2"[style=transfer_trans];
"s2u0u1_d2" -> "s0u0_d0"[style=accel_edge];
)"}}},
    };
    // The name doesn't depend on the dialect, so the second pass of the loop overwrites the file
    // of the first.
    const std::string file = net.filename + ".fw-tree.dot";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type == dot ? "dot" : "tikz");
        graph_type = c.type;
        print_dot_search_graph(t.set);
        std::string expected = "digraph BDD {\n";
        for (const OState* s : t.set) // the writer follows the set's order
            expected += c.block.at(s);
        expected += "}\n";
        EXPECT_EQ(read(file), expected);
        // Keeps this dialect's output under its own name before the next pass replaces it.
        fs::copy_file(file, file + (c.type == dot ? ".dot-dialect" : ".tikz-dialect"));
        // `read` has just recorded the shared name. Pointing the entry at the copy makes Graphviz
        // check both dialects instead of the last one twice.
        written.back() += c.type == dot ? ".dot-dialect" : ".tikz-dialect";
    }
    expect_graphviz_accepts_written();
}

// ---------------------------------------------------------------- backward

BState* make_state(std::vector<std::unique_ptr<BState>>& owner, const std::string& text, BState::status_t status,
                   unsigned depth)
{
    // The vector owns the state through a pointer, so the raw pointer returned here stays valid
    // when the vector grows and moves its elements.
    owner.push_back(std::make_unique<BState>(text, false));
    BState* s = owner.back().get();
    // Has to come before `nb` is used here and before the helpers below reach into `nb` and `bl`.
    s->allocate();
    s->nb->status = status;
    s->nb->depth = depth;
    return s;
}

void make_root(BState* s, bool sleeping)
{
    s->nb->is_source = true;
    // A root is its own source. Other states name the root of their tree, and comparing the two
    // ends of an edge shows whether it stays within one tree.
    s->nb->src = s;
    s->nb->sleeping = sleeping;
}

// Records `y` as a predecessor of `x` on both sides, so that the links agree in either direction.
// The graph draws this as an edge from `x` to `y`.
void add_pre(BState* x, BState* y)
{
    x->nb->pre.insert(y);
    y->nb->suc.insert(x);
}

// Records that `y` blocks `x`, again on both sides. The edge is drawn from the blocked state `x`
// to its blocker `y`.
void add_blocked_by(BState* x, BState* y)
{
    x->bl->blocked_by.insert(y);
    y->bl->blocks.insert(x);
}

// Two trees rooted at r (0|0,0) and at the sleeping root z (3|2):
//   r -> p (same tree), p -> q (q in z's tree), q -> z, z -> b (blocked).
// M holds r, p, q, z (one per shared state, so their order is fixed); N
// holds the blocked b, the processed_blocked c1 and the sleeping blocked
// root c2; O holds c1 and c2, both blocked by b, which is blocked by q.
// p is the state being processed.
struct BackwardGraph {
    // Declared first and therefore destroyed last, after the containers below that hold pointers
    // to these states.
    std::vector<std::unique_ptr<BState>> owner;
    BState *r, *p, *q, *z, *b, *c1, *c2;
    std::unique_ptr<vec_antichain_t> M, O;
    non_minimals_t N;

    BackwardGraph()
    {
        // Set before any state or antichain is built. The texts below use shared states 0 to 3 and
        // locals 0 to 2, hence 4 and 3.
        BState::S = 4;
        BState::L = 3;
        r = make_state(owner, "0|0,0", BState::processed, 0);
        p = make_state(owner, "1|0,1", BState::processed, 1);
        q = make_state(owner, "2|1", BState::pending, 1);
        z = make_state(owner, "3|2", BState::pending, 0);
        // Each blocked state lies above its blocker: `2|1,1` has one more thread in local 1 than
        // `2|1`, and `c1` and `c2` each add one more thread to `2|1,1`.
        b = make_state(owner, "2|1,1", BState::blocked, 2);
        c1 = make_state(owner, "2|1,1,2", BState::processed_blocked, 2);
        c2 = make_state(owner, "2|1,1,1", BState::blocked, 0);
        make_root(r, false);
        make_root(z, true);
        make_root(c2, true);
        // The sources decide the edge styles. `r` to `p` stays in one tree, while `p` to `q`
        // crosses into the tree of `z` and is expected with a dot arrowhead, or as a nonlocal edge
        // in tikz.
        p->nb->src = r;
        q->nb->src = z;
        b->nb->src = z;
        c1->nb->src = r;
        add_pre(r, p);
        add_pre(p, q);
        add_pre(q, z);
        add_pre(z, b);
        add_blocked_by(b, q);
        add_blocked_by(c1, b);
        add_blocked_by(c2, b);

        M = std::make_unique<vec_antichain_t>(false);
        O = std::make_unique<vec_antichain_t>(false);
        // The four states differ in their shared state, so none covers another and each insertion
        // must succeed.
        for (BState* s : {r, p, q, z})
            EXPECT_TRUE(M->insert(s).second);
        for (BState* s : {b, c1, c2})
            N.insert(s);
        // `1,1,2` and `1,1,1` are incomparable, so both stay. `b` lies below both and is left out
        // of `O`; the writer reaches it through the blocked-by links.
        for (BState* s : {c1, c2})
            EXPECT_TRUE(O->max_insert(s).second);
    }
};

struct Dialect {
    graph_type_t type;
    // These lines carry no line break, the test adds it. `z` has no entry, so looking it up with
    // `at` would throw.
    std::map<bstate_t, std::string> node;        // node line of each state in M or N
    std::string pre_edges;                       // step 3, fixed order in this graph
    std::map<bstate_t, std::string> blocks_edge; // "x -> b" for x in O
    std::string b_to_q;                          // the one blocked-by edge below O
    std::string label_lines;                     // states that only edges name
};

// The expected lines of the snapshot of `g`, in both dialects.
std::vector<Dialect> backward_dialects(const BackwardGraph& g)
{
    // `p` has status processed but is the current state, so tikz expects it as pending, while dot
    // keeps the green fill and adds a rounded style. `c2` sleeps like `z` but is in `N`, and gets
    // a full node line.
    return {
        {dot,
         {{g.r, R"("s0l0l0_d0" [label="0|0,0", fontcolor=black, fillcolor=green, style="filled", shape="box"];)"},
          {g.p,
           R"("s1l0l1_d1" [label="1|0,1", fontcolor=black, fillcolor=green, style=",rounded,filled", shape="diamond"];)"},
          {g.q, R"("s2l1_d1" [label="2|1", fontcolor=black, fillcolor=grey, style="filled", shape="diamond"];)"},
          {g.b,
           R"("s2l1l1_d2" [label="2|1,1", fontcolor=black, fillcolor=grey, style="filled,diagonals", shape="diamond"];)"},
          {g.c1, R"("s2l1l1l2_d2" [label="2|1,1,2", fontcolor=black, fillcolor=green, style="filled,diagonals", )"
                 R"(shape="diamond"];)"},
          {g.c2, R"("s2l1l1l1_d0" [label="2|1,1,1", fontcolor=black, fillcolor=grey, style="filled,diagonals", )"
                 R"(shape="box"];)"}},
         R"("s2l1_d1" -> "s3l2_d0" [style=solid,arrowsize=".75"];
"s3l2_d0" -> "s2l1l1_d2" [style=solid,arrowsize=".75"];
"s1l0l1_d1" -> "s2l1_d1" [style=solid,arrowhead=dot,arrowsize=".75"];
"s0l0l0_d0" -> "s1l0l1_d1" [style=solid,arrowsize=".75"];
)",
         {{g.c1, R"("s2l1l1l2_d2" -> "s2l1l1_d2" [style=dashed,arrowhead=tee,arrowsize="1.25"];)"},
          {g.c2, R"("s2l1l1l1_d0" -> "s2l1l1_d2" [style=dashed,arrowhead=tee,arrowsize="1.25"];)"}},
         R"("s2l1l1_d2" -> "s2l1_d1" [style=dashed,arrowhead=tee,arrowsize="1.25"];)",
         // z sleeps: no node line, but its label.
         "\"s3l2_d0\" [label=\"3|2\"];\n"},
        {tikz,
         {{g.r,
           R"("s0l0l0_d0" [lblstyle="query,processed,nonblocked,notpruned,notsleeping",texlbl="$\graphqconf{0}{0^2}$"];)"},
          {g.p,
           R"("s1l0l1_d1" [lblstyle="nonquery,pending,nonblocked,notpruned,notsleeping",texlbl="$\graphconf{1}{0^1,1^1}$"];)"},
          {g.q,
           R"("s2l1_d1" [lblstyle="nonquery,pending,nonblocked,notpruned,notsleeping",texlbl="$\graphconf{2}{1^1}$"];)"},
          {g.b,
           R"("s2l1l1_d2" [lblstyle="nonquery,pending,blocked,notpruned,notsleeping",texlbl="$\graphconf{2}{1^2}$"];)"},
          {g.c1,
           R"("s2l1l1l2_d2" [lblstyle="nonquery,processed,blocked,notpruned,notsleeping",texlbl="$\graphconf{2}{1^2,2^1}$"];)"},
          {g.c2,
           R"("s2l1l1l1_d0" [lblstyle="query,pending,blocked,notpruned,sleeping",texlbl="$\graphqconf{2}{1^3}$"];)"}},
         R"("s2l1_d1" -> "s3l2_d0" [style="localpredecessoredge,tononblocked,sleeping"];
"s3l2_d0" -> "s2l1l1_d2" [style="localpredecessoredge,toblocked"];
"s1l0l1_d1" -> "s2l1_d1" [style="nonlocalpredecessoredge,tononblocked"];
"s0l0l0_d0" -> "s1l0l1_d1" [style="localpredecessoredge,tononblocked"];
)",
         {{g.c1, R"("s2l1l1l2_d2" -> "s2l1l1_d2" [style="blockedby"];)"},
          {g.c2, R"("s2l1l1l1_d0" -> "s2l1l1_d2" [style="blockedby"];)"}},
         R"("s2l1l1_d2" -> "s2l1_d1" [style="blockedby"];)",
         ""},
    };
}

TEST_F(GraphFiles, BackwardSnapshotExactTextInBothDialects)
{
    BackwardGraph g;
    const std::vector<Dialect> dialects = backward_dialects(g);

    // Orders that come from hash sets: N's iteration order for its node
    // lines, and O's for the blocked-by walk (last pushed, first expanded;
    // b is reached from both O states but expanded only once).
    std::vector<bstate_t> n_order(g.N.begin(), g.N.end());
    // `c1` and `c2` both have shared state 2, so this one bucket holds all of `O`.
    std::vector<bstate_t> o_order(g.O->M_cref(2).begin(), g.O->M_cref(2).end());
    ASSERT_EQ(o_order.size(), 2u);

    for (const Dialect& d : dialects) {
        SCOPED_TRACE(d.type == dot ? "dot" : "tikz");
        graph_type = d.type;
        // The suffix differs per dialect, so the two snapshots go to separate files and need no
        // copying, unlike the forward tree.
        print_dot_search_graph(*g.M, g.N, *g.O, g.p, 12, 3, d.type == dot ? "_dot" : "_tikz");
        std::string expected = "digraph BDD {\n";
        for (bstate_t s : {g.r, g.p, g.q}) // z sleeps: no node line
            expected += d.node.at(s) + "\n";
        for (bstate_t s : n_order)
            expected += d.node.at(s) + "\n";
        expected += d.pre_edges;
        // The state pushed last writes its edge to `b` first, then `b` is expanded and writes its
        // edge to `q`. The other state follows with its own edge to `b`, which isn't expanded
        // again.
        expected += d.blocks_edge.at(o_order[1]) + "\n" + d.b_to_q + "\n" + d.blocks_edge.at(o_order[0]) + "\n";
        expected += d.label_lines + "}\n";
        const std::string file =
            (dir / (std::string("a.tts.bw-graph.it_00012-00003") + (d.type == dot ? "_dot" : "_tikz") + ".dot"))
                .string();
        EXPECT_EQ(read(file), expected);
    }
    expect_graphviz_accepts_written();
}

TEST(DotStateOut, AttributesByStatusRoleAndCurrent)
{
    net.reset();
    BState::S = 2;
    BState::L = 2;
    struct Case {
        BState::status_t status;
        bool root, sleeping, current;
        const char* tikz_classes;
        const char* dot_attrs;
    };
    // Being current turns the tikz class into pending whatever the status: processed_blocked gives
    // `processed,blocked` normally and `pending,blocked` when current. In dot the fill still
    // follows the status and only the rounded style is added.
    const Case cases[] = {
        {BState::undef, false, false, false, "nonquery,,notpruned,notsleeping",
         R"(fontcolor=, fillcolor=, style="", shape="diamond")"},
        {BState::undef, false, false, true, "nonquery,pending,,notpruned,notsleeping",
         R"(fontcolor=, fillcolor=, style=",rounded,", shape="diamond")"},
        {BState::blocked, false, false, false, "nonquery,pending,blocked,notpruned,notsleeping",
         R"(fontcolor=black, fillcolor=grey, style="filled,diagonals", shape="diamond")"},
        {BState::processed_blocked, true, false, false, "query,processed,blocked,notpruned,notsleeping",
         R"(fontcolor=black, fillcolor=green, style="filled,diagonals", shape="box")"},
        {BState::processed_blocked, false, false, true, "nonquery,pending,blocked,notpruned,notsleeping",
         R"(fontcolor=black, fillcolor=green, style=",rounded,filled,diagonals", shape="diamond")"},
        {BState::processed, false, false, false, "nonquery,processed,nonblocked,notpruned,notsleeping",
         R"(fontcolor=black, fillcolor=green, style="filled", shape="diamond")"},
        {BState::pending, true, false, true, "query,pending,nonblocked,notpruned,notsleeping",
         R"(fontcolor=black, fillcolor=grey, style=",rounded,filled", shape="box")"},
        {BState::pending, true, true, false, "query,pending,nonblocked,notpruned,sleeping",
         R"(fontcolor=black, fillcolor=grey, style="filled", shape="box")"},
    };
    // Serves as the root of a non-root state and as the current state when `s` isn't current, so
    // that both differ from `s`.
    BState other("1|0", false);
    const graph_labels_t labels;
    for (const Case& c : cases) {
        BState s("1|0,1,1", false);
        s.allocate();
        s.nb->status = c.status;
        s.nb->is_source = c.root;
        s.nb->src = c.root ? &s : &other;
        s.nb->sleeping = c.sleeping;
        const bstate_t current = c.current ? &s : &other;
        // The LaTeX label groups equal locals with their count, so `0,1,1` becomes `0^1,1^2`.
        // Roots use a macro of their own.
        const std::string latex = c.root ? R"($\graphqconf{1}{0^1,1^2}$)" : R"($\graphconf{1}{0^1,1^2}$)";
        SCOPED_TRACE(c.tikz_classes);

        std::ostringstream t;
        dot_state_out(&s, current, tikz, labels, t);
        EXPECT_EQ(t.str(), std::string("[lblstyle=\"") + c.tikz_classes + "\",texlbl=\"" + latex + "\"];");

        std::ostringstream d;
        // The same state in the other dialect: here the label spells out repeated locals as on the
        // command line, instead of counting them.
        dot_state_out(&s, current, dot, labels, d);
        EXPECT_EQ(d.str(), std::string("[label=\"1|0,1,1\", ") + c.dot_attrs + "];");
    }
}

TEST_F(GraphFiles, BackwardFileNamesPadCountersAndNeverTruncate)
{
    struct Case {
        unsigned w, p;
        std::string suffix, name;
    };
    // Counters are padded to five digits, so 12 becomes 00012, but longer ones are kept whole, as
    // with 100000. The last row uses the largest 32-bit unsigned value for both.
    const Case cases[] = {
        {12, 3, "_interm", "a.tts.bw-graph.it_00012-00003_interm.dot"},
        {0, 0, "_final", "a.tts.bw-graph.it_00000-00000_final.dot"},
        {99999, 100000, "_interm", "a.tts.bw-graph.it_99999-100000_interm.dot"},
        {123456, 7, "", "a.tts.bw-graph.it_123456-00007.dot"},
        {4294967295u, 4294967295u, "_final", "a.tts.bw-graph.it_4294967295-4294967295_final.dot"},
    };
    BState::S = 1;
    BState::L = 1;
    // With empty sets the file is just the opening and closing line, and no current state is
    // needed, so a null pointer is passed below.
    vec_antichain_t M(false), O(false);
    non_minimals_t N;
    graph_type = dot;
    for (const Case& c : cases) {
        const std::string expected = (dir / c.name).string();
        // Checks the name function by itself; reading from the same path afterwards shows that the
        // writer uses that name too.
        EXPECT_EQ(bw_graph_file_name(c.w, c.p, c.suffix), expected);
        print_dot_search_graph(M, N, O, nullptr, c.w, c.p, c.suffix);
        EXPECT_EQ(read(expected), "digraph BDD {\n}\n");
    }
    expect_graphviz_accepts_written();
}

// A graph file that cannot be written is reported once, on standard error
// and for the run's report, and the search goes on: neither call throws.
TEST_F(GraphFiles, UnwritableFileIsReportedOnceAndTheSearchGoesOn)
{
    // The directory is never created, so opening fails because the path doesn't exist. That holds
    // whatever permissions the test runs with.
    net.filename = (dir / "missing-dir" / "a.tts").string();
    BState::S = 1;
    BState::L = 1;
    vec_antichain_t M(false), O(false);
    non_minimals_t N;
    ForwardTree t;
    graph_type = dot;
    // The failure list may already hold entries from earlier in the process, so the test checks
    // its growth, not its size.
    const std::size_t failures_before = write_failures().size();
    testing::internal::CaptureStderr();
    // The order matters: the message expected below names the forward file, so this call has to be
    // the first to fail. The backward call after it must add nothing.
    EXPECT_NO_THROW(print_dot_search_graph(t.set));
    EXPECT_NO_THROW(print_dot_search_graph(M, N, O, nullptr, 1, 2, "_final"));
    const std::string reported = testing::internal::GetCapturedStderr();
    const std::string message =
        "cannot write the search graph to " + net.filename + ".fw-tree.dot (No such file or directory)";
    // Compares the whole captured text, so a second message for the backward file would fail here.
    EXPECT_EQ(reported, message + "\n");
    ASSERT_EQ(write_failures().size(), failures_before + 1);
    EXPECT_EQ(write_failures().back(), message);
}

} // namespace

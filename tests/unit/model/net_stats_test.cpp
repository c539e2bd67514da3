// Net figures and the problem summary block.
#include "core/types.h"
#include "model/net.h"
#include "model/net_stats.h"
#include "process_state_guard.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// A spawn edge is listed as one entry, but build passes it to store_spawn, which turns it into two
// thread transitions.
struct edge_t {
    Thread_State source, target;
    trans_type type;
};

struct stats_case_t {
    const char* name;
    std::size_t S, L; // header dimensions
    std::vector<edge_t> edges;
    // Expected: S, L, transitions, thread, broadcast, spawn, horizontal,
    // non-horizontal, disconnected, max in, max out, max degree.
    std::vector<unsigned> expected;
};

// Replaces the global net and both sets of dimensions. The pool index is the header's L, fixed
// before spawns are stored; L itself grows after indexing, and OState copies the sizes last so
// that it sees the states added for spawns.
void build(std::size_t S, std::size_t L, const std::vector<edge_t>& edges)
{
    net.reset();
    BState::S = S;
    BState::L = L;
    net.spawn_local = static_cast<unsigned>(L);
    for (const edge_t& e : edges)
        if (e.type == spawn_transition)
            net.store_spawn(e.source, e.target);
        else
            net.store_transition(e.source, e.target, e.type);
    net.index_transitions();
    if (net.has_spawns)
        ++BState::L;
    OState::S = BState::S;
    OState::L = BState::L;
}

// Flattens the figures in the order of stats_case_t::expected, so the two lists must be changed
// together.
std::vector<unsigned> figures(const Net::net_stats_t& s)
{
    // A kind with no transitions may be absent from the map, where at() would throw; it counts as
    // zero.
    auto at = [](const auto& m, auto k) { return m.count(k) ? m.at(k) : 0u; };
    return {s.S, s.L, s.transitions, at(s.by_type, thread_transition), at(s.by_type, broadcast_transition),
            at(s.by_type, spawn_transition), at(s.by_dir, horizontal), at(s.by_dir, non_horizontal), s.disconnected,
            s.max_indegree, s.max_outdegree, s.max_degree};
}

// The spawn row grows a 2 by 2 net to 3 by 3, nine thread states, of which the two compiled
// transitions touch four, leaving five disconnected. A self-loop adds to both indegree and
// outdegree, so its degree is 2. In the hub row thread state (0,0) has two edges in and two out,
// hence degree 4; the broadcast counts in these like a thread transition.
const std::vector<stats_case_t> stats_cases = {
    {"one horizontal step", 1, 2, {{{0, 0}, {0, 1}, thread_transition}}, {1, 2, 1, 1, 0, 0, 1, 0, 0, 1, 1, 1}},
    {"self-loop counts in and out", 1, 1, {{{0, 0}, {0, 0}, thread_transition}}, {1, 1, 1, 1, 0, 0, 1, 0, 0, 1, 1, 2}},
    {"spawn is two thread transitions", 2, 2, {{{0, 0}, {1, 1}, spawn_transition}},
     {3, 3, 2, 2, 0, 0, 0, 2, 5, 1, 1, 1}},
    {"header only", 3, 4, {}, {3, 4, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0}},
    {"hub with a broadcast", 2, 2,
     {{{0, 0}, {0, 1}, thread_transition},
      {{0, 0}, {1, 0}, thread_transition},
      {{1, 1}, {0, 0}, broadcast_transition},
      {{0, 1}, {0, 0}, thread_transition}},
     {2, 2, 4, 3, 1, 0, 2, 2, 0, 2, 2, 4}},
};

} // namespace

TEST(NetStats, TableOfNets)
{
    // The cases overwrite the global net and the static dimensions, hence the guard around the
    // whole test.
    const process_state_guard guard;
    for (const stats_case_t& c : stats_cases) {
        SCOPED_TRACE(c.name);
        build(c.S, c.L, c.edges);
        EXPECT_EQ(figures(net.get_net_stats()), c.expected);
    }
}

TEST(NetStats, SummaryBlock)
{
    const process_state_guard guard;
    build(1, 2, {{{0, 0}, {0, 1}, thread_transition}});
    net.filename = "one.tts";
    // Two threads in local 1 are written as a power, 1^2, in the target line of the block, while
    // the dimension line counts threads and so gives 2.
    net.target = std::make_unique<BState>("0|1,1", true);
    std::ostringstream os;
    print_problem_summary(os, net);
    EXPECT_EQ(os.str(), "---------------------------------\n"
                        "Statistics for one.tts\n"
                        "---------------------------------\n"
                        "local states                    : 2\n"
                        "shared states                   : 1\n"
                        "transitions                     : 1\n"
                        "thread transitions              : 1\n"
                        "broadcast transitions           : 0\n"
                        "spawn transitions               : 0\n"
                        "horizontal transitions (total)  : 1\n"
                        "non-horizontal trans. (total)   : 0\n"
                        "disconnected thread states      : 0\n"
                        "maximum indegree                : 1\n"
                        "maximum outdegree               : 1\n"
                        "maximum degree                  : 1\n"
                        "target state                    : $\\graphconf{0}{1^2}$\n"
                        "dimension of target state       : 2\n"
                        "---------------------------------\n");

    // A silenced stream must stay empty even though the net and its target are still the ones
    // printed above.
    std::ostringstream silenced;
    silence(silenced);
    print_problem_summary(silenced, net);
    EXPECT_EQ(silenced.str(), "");
}

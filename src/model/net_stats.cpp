/*
 * Counts a net's transitions by type and direction, derives the degrees of its thread states, and
 * prints the result as a table. The degrees come from a merge: sources and targets are packed into
 * integer keys, sorted apart and walked side by side, so that one pass sees both counts of a
 * state. The summary gathers all the numbers before it writes, so a run stopped while counting
 * leaves no partial table.
 */
#include "model/net_stats.h"

#include "core/types.h"
#include "model/stdin_input.h"
#include "run/coordination.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>

namespace {

// Shared state in the upper half, local in the lower, so keys are equal just when the states are
// and sort in the same order as Thread_State. Shared 1 with local 2 gives 4294967298.
std::uint64_t key_of(const Thread_State& t) { return (std::uint64_t{t.shared} << 32) | t.local; }

// The number of equal keys from `at` on in the sorted `keys`, and `at`
// moved past them.
std::uint32_t run_length(const std::vector<std::uint64_t>& keys, std::size_t& at, std::uint64_t key)
{
    const std::size_t from = at;
    while (at < keys.size() && keys[at] == key)
        ++at;
    return static_cast<std::uint32_t>(at - from);
}

} // namespace

Net::net_stats_t Net::get_net_stats() const
{
    net_stats_t stats;
    stats.S = static_cast<std::uint32_t>(BState::S);
    stats.L = static_cast<std::uint32_t>(BState::L);
    // Per occurring thread state: its in-count and out-count, from the
    // sorted sources and targets (flat arrays: a tree node per state would
    // weigh more than the net). A self-loop counts once in each.
    stop_poll_t poll(run_must_stop, 1u << 14);
    std::vector<std::uint64_t> sources, targets;
    sources.reserve(transitions.size());
    targets.reserve(transitions.size());
    for (const Transition& t : transitions) {
        poll.tick();
        ++stats.transitions;
        ++stats.by_type[t.type];
        ++stats.by_dir[t.dir];
        sources.push_back(key_of(t.source));
        targets.push_back(key_of(t.target));
    }
    std::sort(sources.begin(), sources.end());
    // A sort cannot be interrupted, so the stop is asked between the two.
    poll.ask();
    std::sort(targets.begin(), targets.end());
    std::uint32_t states = 0;
    // Each round consumes one distinct state from both lists, so the number of rounds is the
    // number of states that occur.
    for (std::size_t i = 0, j = 0; i < sources.size() || j < targets.size(); ++states) {
        poll.tick();
        // Takes the smaller front key, or the one left when a list has run out. Sources 5, 5, 7
        // and targets 5, 9 give state 5 with out 2 and in 1, then 7, then 9.
        const std::uint64_t key =
            j == targets.size() || (i < sources.size() && sources[i] < targets[j]) ? sources[i] : targets[j];
        const std::uint32_t out = run_length(sources, i, key);
        const std::uint32_t in = run_length(targets, j, key);
        stats.max_indegree = std::max(stats.max_indegree, in);
        stats.max_outdegree = std::max(stats.max_outdegree, out);
        stats.max_degree = std::max(stats.max_degree, in + out);
    }
    // Thread states that no transition names: with 3 shared states, 2 locals and 4 states found, 2
    // are left.
    stats.disconnected =
        static_cast<std::uint32_t>(OState::S) * static_cast<std::uint32_t>(OState::L) - states;
    return stats;
}

namespace {

// "name" padded with spaces to 32 characters, then ": ".
std::ostream& label(std::ostream& os, const char* name)
{
    std::string text(name);
    // Only pads; a name longer than the column is kept whole.
    if (text.size() < 32)
        text.resize(32, ' ');
    return os << text << ": ";
}

// A kind that never occurred has no entry in the map and counts as 0.
template <class Map, class Key> unsigned count_of(const Map& m, Key k)
{
    const auto it = m.find(k);
    return it == m.end() ? 0 : it->second;
}

} // namespace

void print_problem_summary(std::ostream& os, const Net& n)
{
    // Asked before the statistics are made, so a silenced channel saves the sorting as well.
    if (!has_buffer(os))
        return;
    Net::net_stats_t s;
    try {
        s = n.get_net_stats();
    } catch (const work_stopped_t&) {
        return; // the run ends without a verdict: no summary either
    }
    const std::string rule(33, '-');
    os << rule << std::endl;
    os << "Statistics for " << shown_input_name(n.filename) << std::endl;
    os << rule << std::endl;
    label(os, "local states") << s.L << std::endl;
    label(os, "shared states") << s.S << std::endl;
    label(os, "transitions") << s.transitions << std::endl;
    label(os, "thread transitions") << count_of(s.by_type, thread_transition) << std::endl;
    label(os, "broadcast transitions") << count_of(s.by_type, broadcast_transition) << std::endl;
    label(os, "spawn transitions") << count_of(s.by_type, spawn_transition) << std::endl;
    label(os, "horizontal transitions (total)") << count_of(s.by_dir, horizontal) << std::endl;
    label(os, "non-horizontal trans. (total)") << count_of(s.by_dir, non_horizontal) << std::endl;
    label(os, "disconnected thread states") << s.disconnected << std::endl;
    label(os, "maximum indegree") << s.max_indegree << std::endl;
    label(os, "maximum outdegree") << s.max_outdegree << std::endl;
    label(os, "maximum degree") << s.max_degree << std::endl;
    // The net must own its target by now, since the pointer is dereferenced here.
    label(os, "target state") << n.target->str_latex() << std::endl;
    label(os, "dimension of target state") << n.target->size() << std::endl;
    os << rule << std::endl;
}

/*
 * Computes the size and degree figures of a net and prints them as an aligned text block. One pass
 * over the stored transitions fills the counters and a per-state degree table, from which the
 * maxima and the number of untouched thread states follow. Printing works on that finished
 * snapshot and reads only the file name and target from the net itself.
 */
#include "model/net_stats.h"

#include "core/types.h"
#include "model/stdin_input.h"

#include <map>
#include <ostream>
#include <string>

Net::net_stats_t Net::get_net_stats() const
{
    net_stats_t stats;
    stats.S = static_cast<std::uint32_t>(BState::S);
    stats.L = static_cast<std::uint32_t>(BState::L);
    // Per occurring thread state: (in-count, out-count). A self-loop counts
    // once in each.
    std::map<Thread_State, std::pair<std::uint32_t, std::uint32_t>> degree;
    for (const Transition& t : transitions) {
        ++stats.transitions;
        ++stats.by_type[t.type];
        ++stats.by_dir[t.dir];
        // Indexing creates a zeroed pair on first use, so a state seen only as a source or only as
        // a target still gets an entry.
        ++degree[t.source].second;
        ++degree[t.target].first;
    }
    for (const auto& [state, d] : degree) {
        if (d.first > stats.max_indegree)
            stats.max_indegree = d.first;
        if (d.second > stats.max_outdegree)
            stats.max_outdegree = d.second;
        // The sum is taken per state: with (in, out) pairs (3, 0) and (0, 2) the maximum degree is
        // 3, not 3 + 2.
        if (d.first + d.second > stats.max_degree)
            stats.max_degree = d.first + d.second;
    }
    // Relies on states being distinct and in range: S = 2, L = 3 and four states named by
    // transitions leave 6 - 4 = 2.
    stats.disconnected = static_cast<std::uint32_t>(OState::S) * static_cast<std::uint32_t>(OState::L) -
                         static_cast<std::uint32_t>(degree.size());
    return stats;
}

namespace {

// "name" padded with spaces to 32 characters, then ": ".
std::ostream& label(std::ostream& os, const char* name)
{
    std::string text(name);
    // Without this test, resize would cut a longer name.
    if (text.size() < 32)
        text.resize(32, ' ');
    return os << text << ": ";
}

template <class Map, class Key> unsigned count_of(const Map& m, Key k)
{
    // A kind without transitions has no map entry and counts as 0.
    const auto it = m.find(k);
    return it == m.end() ? 0 : it->second;
}

} // namespace

void print_problem_summary(std::ostream& os, const Net& n)
{
    if (!has_buffer(os))
        return;
    const Net::net_stats_t s = n.get_net_stats();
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
    label(os, "target state") << n.target->str_latex() << std::endl;
    label(os, "dimension of target state") << n.target->size() << std::endl;
    os << rule << std::endl;
}

#include "reduce/parallel_places.h"

#include <algorithm>
#include <utility>

namespace {

typedef std::vector<std::pair<unsigned, std::int64_t>> row_t; // (transition, change), ascending

// Per place, its row of the incidence matrix over the alive transitions.
std::vector<row_t> incidence_rows(work_net_t& net)
{
    std::vector<row_t> rows(net.m0.size());
    for (unsigned t = 0; t < net.transitions.size(); ++t) {
        const work_transition_t& tr = net.transitions[t];
        if (!tr.alive)
            continue;
        for (const auto& [p, c] : arcs_change(tr.arcs))
            rows[p].emplace_back(t, c);
        net.work += tr.arcs.pre.size() + tr.arcs.post.size();
    }
    return rows;
}

std::uint64_t row_hash(const row_t& row)
{
    std::uint64_t h = 1469598103934665603ull;
    for (const auto& [t, c] : row) {
        h ^= t + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h ^= static_cast<std::uint64_t>(c) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    }
    return h;
}

// Whether q follows p (the header's condition, rows already equal).
bool follows(work_net_t& net, unsigned q, unsigned p)
{
    const std::int64_t d = net.m0[q] - net.m0[p];
    if (d < 0)
        return false;
    for (const unsigned t : net.readers[q]) {
        ++net.work;
        const pt_arcs_t& a = net.transitions[t].arcs;
        if (arcs_weight(a.pre, q) > arcs_weight(a.pre, p) + d)
            return false;
    }
    return true;
}

const std::size_t candidates_per_place = 16;

// Removes the places of one group of equal rows that follow a kept one.
unsigned remove_followers(work_net_t& net, std::vector<unsigned> group)
{
    std::sort(group.begin(), group.end(),
              [&](unsigned a, unsigned b) { return std::make_pair(net.m0[a], a) < std::make_pair(net.m0[b], b); });
    unsigned acted = 0;
    std::vector<char> removed(group.size(), 0);
    // The last of the order first: a place with more initial tokens follows
    // one with fewer, and of equal ones the later is removed.
    for (std::size_t i = group.size(); i-- > 0;) {
        const unsigned q = group[i];
        if (net.place_visible[q])
            continue;
        std::size_t tried = 0;
        for (std::size_t j = 0; j < group.size() && tried < candidates_per_place; ++j) {
            if (j == i || removed[j])
                continue;
            ++tried;
            if (follows(net, q, group[j])) {
                removed[i] = 1;
                kill_place(net, q);
                ++acted;
                break;
            }
        }
    }
    return acted;
}

} // namespace

unsigned remove_parallel_places(work_net_t& net)
{
    const std::vector<row_t> rows = incidence_rows(net);
    std::vector<std::pair<std::uint64_t, unsigned>> by_hash;
    for (unsigned p = 0; p < rows.size(); ++p)
        if (net.place_alive[p] && !rows[p].empty())
            by_hash.emplace_back(row_hash(rows[p]), p);
    std::sort(by_hash.begin(), by_hash.end());
    unsigned acted = 0;
    for (std::size_t i = 0; i < by_hash.size();) {
        std::size_t j = i + 1;
        while (j < by_hash.size() && by_hash[j].first == by_hash[i].first)
            ++j;
        // Equal hashes: split into groups of equal rows.
        std::vector<char> taken(j - i, 0);
        for (std::size_t a = i; a < j; ++a) {
            if (taken[a - i])
                continue;
            std::vector<unsigned> group{by_hash[a].second};
            for (std::size_t b = a + 1; b < j; ++b)
                if (!taken[b - i] && rows[by_hash[b].second] == rows[by_hash[a].second]) {
                    taken[b - i] = 1;
                    group.push_back(by_hash[b].second);
                }
            if (group.size() > 1)
                acted += remove_followers(net, group);
        }
        i = j;
    }
    return acted;
}

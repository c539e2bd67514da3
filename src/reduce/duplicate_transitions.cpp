/*
 * Finds copies by hashing the arcs of every alive transition and sorting the pairs of hash and
 * index, so that candidates for equality stand next to each other. The hash only narrows the
 * search: within a run of equal hashes the arc lists themselves are compared, and their equality
 * decides what is removed.
 */
#include "reduce/duplicate_transitions.h"

#include <algorithm>
#include <utility>

namespace {

std::uint64_t arcs_hash(const pt_arcs_t& a)
{
    std::uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](std::uint64_t v) {
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    };
    for (const auto* list : {&a.pre, &a.post}) {
        // The length goes in first to mark where a list starts: without it, an arc in pre with an
        // empty post would hash like the same arc in post with an empty pre.
        mix(list->size());
        for (const auto& [p, w] : *list) {
            mix(p);
            mix(static_cast<std::uint64_t>(w));
        }
    }
    return h;
}

bool same_arcs(const pt_arcs_t& a, const pt_arcs_t& b) { return a.pre == b.pre && a.post == b.post; }

// Removes the invisible copies in one run of equal hashes [from, to).
unsigned remove_copies(work_net_t& net, const std::vector<std::pair<std::uint64_t, unsigned>>& by_hash,
                       std::size_t from, std::size_t to)
{
    unsigned acted = 0;
    // One run can hold several distinct arc sets whose hashes collide, so a position already put
    // in a group is marked and starts no group of its own.
    std::vector<char> settled(to - from, 0);
    for (std::size_t i = from; i < to; ++i) {
        if (settled[i - from])
            continue;
        std::vector<unsigned> group{by_hash[i].second};
        for (std::size_t j = i + 1; j < to; ++j)
            if (!settled[j - from] && same_arcs(net.transitions[by_hash[i].second].arcs,
                                                net.transitions[by_hash[j].second].arcs)) {
                settled[j - from] = 1;
                group.push_back(by_hash[j].second);
            }
        std::sort(group.begin(), group.end());
        const bool any_visible =
            std::any_of(group.begin(), group.end(), [&](unsigned t) { return net.transitions[t].visible; });
        // Group {3, 5, 8}: with only 5 visible, 3 and 8 go; with none visible, k starts at 1, so 3
        // stays and 5 and 8 go.
        for (std::size_t k = any_visible ? 0 : 1; k < group.size(); ++k)
            if (!net.transitions[group[k]].visible) {
                kill_transition(net, group[k]);
                ++acted;
            }
    }
    return acted;
}

} // namespace

unsigned remove_duplicate_transitions(work_net_t& net)
{
    std::vector<std::pair<std::uint64_t, unsigned>> by_hash;
    for (unsigned t = 0; t < net.transitions.size(); ++t)
        if (net.transitions[t].alive) {
            by_hash.emplace_back(arcs_hash(net.transitions[t].arcs), t);
            net.work += net.transitions[t].arcs.pre.size() + net.transitions[t].arcs.post.size() + 1;
        }
    std::sort(by_hash.begin(), by_hash.end());
    unsigned acted = 0;
    for (std::size_t i = 0; i < by_hash.size();) {
        std::size_t j = i + 1;
        while (j < by_hash.size() && by_hash[j].first == by_hash[i].first)
            ++j;
        if (j - i > 1)
            acted += remove_copies(net, by_hash, i, j);
        i = j;
    }
    return acted;
}

/*
 * Translates transitions between the guard and constant form of the net model and sorted pre and
 * post lists, and does the arithmetic on those lists. transition_arcs and transition_of_arcs are
 * the two directions; the second takes its constants from arcs_change, which rests on the merge in
 * arcs_sum.
 */
#include "reduce/transition_arcs.h"

#include <algorithm>
#include <map>

std::optional<pt_arcs_t> transition_arcs(const petri_transition_t& t)
{
    std::map<unsigned, std::pair<std::int64_t, std::int64_t>> need; // place -> (guard, constant)
    // Several guards on one place amount to the strongest, while several constants on it add up.
    for (const petri_atom_t& g : t.guards)
        need[g.place].first = std::max<std::int64_t>(need[g.place].first, g.count);
    for (const petri_update_t& u : t.updates) {
        if (!u.sources.empty())
            return std::nullopt;
        need[u.place].second += u.constant;
    }
    pt_arcs_t a;
    for (const auto& [p, gc] : need) {
        // A guard of 3 with constant -1 gives pre 3 and post 2; no guard with constant -2 gives
        // pre 2 and post 0. So post is never negative.
        const std::int64_t pre = std::max(gc.first, -gc.second);
        const std::int64_t post = pre + gc.second;
        if (pre > max_arc_weight || post > max_arc_weight)
            return std::nullopt;
        if (pre > 0)
            a.pre.emplace_back(p, pre);
        if (post > 0)
            a.post.emplace_back(p, post);
    }
    return a;
}

arcs_t arcs_change(const pt_arcs_t& a)
{
    arcs_t negative_pre;
    negative_pre.reserve(a.pre.size());
    for (const auto& [p, w] : a.pre)
        negative_pre.emplace_back(p, -w);
    // Equal pre and post weights cancel in the merge, so a place that is only tested shows no
    // change.
    return arcs_sum(a.post, negative_pre);
}

arcs_t arcs_sum(const arcs_t& a, const arcs_t& b)
{
    arcs_t sum;
    sum.reserve(a.size() + b.size());
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        if (j == b.size() || (i < a.size() && a[i].first < b[j].first))
            sum.push_back(a[i++]);
        else if (i == a.size() || b[j].first < a[i].first)
            sum.push_back(b[j++]);
        else {
            const std::int64_t w = a[i].second + b[j].second;
            if (w != 0)
                sum.emplace_back(a[i].first, w);
            ++i;
            ++j;
        }
    }
    return sum;
}

std::int64_t arcs_weight(const arcs_t& a, unsigned place)
{
    // The binary search needs the list ascending by place.
    const auto it = std::lower_bound(a.begin(), a.end(), place,
                                     [](const std::pair<unsigned, std::int64_t>& e, unsigned p) { return e.first < p; });
    return it != a.end() && it->first == place ? it->second : 0;
}

arcs_t arcs_without(const arcs_t& a, unsigned place)
{
    arcs_t out;
    out.reserve(a.size());
    for (const auto& e : a)
        if (e.first != place)
            out.push_back(e);
    return out;
}

petri_transition_t transition_of_arcs(const pt_arcs_t& a)
{
    petri_transition_t t;
    // The narrowing cast keeps the value only while weights stay within max_arc_weight.
    for (const auto& [p, w] : a.pre)
        t.guards.push_back({p, static_cast<std::uint32_t>(w)});
    for (const auto& [p, c] : arcs_change(a))
        t.updates.push_back({0, p, {}, c});
    return t;
}

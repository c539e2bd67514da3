/*
 * Computes traps: sets of places where a transition that takes from the set also puts into it, so
 * that a token once there never leaves it empty. `trap_arcs` settles which places a transition
 * takes from and leaves marked; `is_trap` tests a given set from those arcs, while `trap_finder_t`
 * stores them once and searches with them. `largest_within` removes places until a trap remains,
 * and `shrink` calls it repeatedly to get a smaller, still initially marked one.
 */
#include "relax/petri_traps.h"

#include <algorithm>

void trap_arcs(const petri_incidence_t& inc, unsigned t, std::vector<unsigned>& inputs,
               std::vector<unsigned>& outputs)
{
    inputs.clear();
    outputs.clear();
    // Without the needs the decrements stand for them.
    static const place_weights_t none;
    const place_weights_t& need = inc.needs.empty() ? none : inc.needs[t];
    const place_weights_t& change = inc.change[t];
    auto n = need.begin();
    auto c = change.begin();
    // Merges the two lists, which both have to be ascending by place; a place missing from one
    // counts as 0 there.
    while (n != need.end() || c != change.end()) {
        const unsigned p = (c == change.end() || (n != need.end() && n->first < c->first)) ? n->first : c->first;
        const std::int64_t needed = (n != need.end() && n->first == p) ? (n++)->second : 0;
        const std::int64_t delta = (c != change.end() && c->first == p) ? (c++)->second : 0;
        // `before` is the fewest tokens on the place that let the transition fire. Need 2 with
        // change -1 leaves 1, so the place is input and output; need 1 with change -1 leaves 0 and
        // makes it an input only.
        const std::int64_t before = std::max(needed, -delta);
        if (before > 0)
            inputs.push_back(p);
        if (before + delta > 0)
            outputs.push_back(p);
    }
}

bool is_trap(const petri_incidence_t& inc, const std::vector<unsigned>& places)
{
    if (places.empty())
        return false;
    std::vector<char> in(inc.places, 0);
    for (std::size_t i = 0; i < places.size(); ++i) {
        // Places must be in range and strictly ascending, which also rules out duplicates.
        if (places[i] >= inc.places || (i > 0 && places[i - 1] >= places[i]))
            return false;
        in[places[i]] = 1;
    }
    std::vector<unsigned> inputs, outputs;
    const auto inside = [&in](unsigned p) { return in[p] != 0; };
    for (unsigned t = 0; t < inc.change.size(); ++t) {
        trap_arcs(inc, t, inputs, outputs);
        if (std::any_of(inputs.begin(), inputs.end(), inside) && std::none_of(outputs.begin(), outputs.end(), inside))
            return false;
    }
    return true;
}

bool initially_marked(const petri_incidence_t& inc, const std::vector<unsigned>& places)
{
    return std::any_of(places.begin(), places.end(), [&inc](unsigned p) { return inc.m0[p] > 0; });
}

trap_finder_t::trap_finder_t(const petri_incidence_t& inc)
    : inc_(inc), inputs_(inc.change.size()), outputs_(inc.change.size()), consumers_(inc.places),
      producers_(inc.places), in_(inc.places, 0), outs_(inc.change.size(), 0)
{
    for (unsigned t = 0; t < inc.change.size(); ++t) {
        trap_arcs(inc, t, inputs_[t], outputs_[t]);
        for (const unsigned p : inputs_[t])
            consumers_[p].push_back(t);
        for (const unsigned p : outputs_[t])
            producers_[p].push_back(t);
    }
}

std::vector<unsigned> trap_finder_t::largest_within(const std::vector<unsigned>& places)
{
    // `outs_[t]` counts the places of the current set that t puts into. `in_` and `outs_` must be
    // all zero on entry, and `places` free of duplicates.
    for (const unsigned p : places) {
        in_[p] = 1;
        for (const unsigned t : producers_[p])
            ++outs_[t];
        visits += producers_[p].size();
    }
    // Transitions that take from the set and put nothing back.
    std::vector<unsigned> dead;
    for (const unsigned p : places) {
        for (const unsigned t : consumers_[p])
            if (outs_[t] == 0)
                dead.push_back(t);
        visits += consumers_[p].size();
    }
    while (!dead.empty()) {
        const unsigned t = dead.back();
        dead.pop_back();
        visits += inputs_[t].size();
        // Each place such a transition takes from has to go, which may leave further transitions
        // with no output in the set. If t moves a token from p to q and u only takes from q, u
        // removes q, then t removes p, and nothing is left. A transition listed twice finds its
        // inputs already gone.
        for (const unsigned q : inputs_[t]) {
            if (!in_[q])
                continue;
            in_[q] = 0;
            visits += producers_[q].size();
            for (const unsigned u : producers_[q])
                if (--outs_[u] == 0)
                    dead.push_back(u);
        }
    }
    std::vector<unsigned> trap;
    for (const unsigned p : places) {
        if (in_[p])
            trap.push_back(p);
        // Clears the marks for the next call, over all given places and not just those kept.
        in_[p] = 0;
        for (const unsigned t : producers_[p])
            outs_[t] = 0;
    }
    std::sort(trap.begin(), trap.end());
    return trap;
}

// Tries to drop each place in turn and keeps the largest trap left if it is initially marked. One
// pass is enough: a place that could not go from a larger set cannot go from a smaller one. `trap`
// must be ascending for the binary search.
std::vector<unsigned> trap_finder_t::shrink(const std::vector<unsigned>& trap, std::uint64_t& work)
{
    std::vector<unsigned> current = trap;
    for (const unsigned r : trap) {
        if (work == 0)
            break;
        const auto at = std::lower_bound(current.begin(), current.end(), r);
        if (at == current.end() || *at != r)
            continue; // already dropped with another
        std::vector<unsigned> without = current;
        without.erase(without.begin() + (at - current.begin()));
        const std::uint64_t before = visits;
        std::vector<unsigned> smaller = largest_within(without);
        // The work is the number of list entries visited, and is capped so the unsigned budget
        // stops at 0.
        work -= std::min(work, visits - before);
        if (!smaller.empty() && initially_marked(inc_, smaller))
            current = std::move(smaller);
    }
    return current;
}

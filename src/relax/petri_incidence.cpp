/*
 * Turns a net into the per-transition changes and needs and the initial marking from which the
 * state equation is built. `linear_net` has to hold first, since `incidence_of` reads only
 * constants and counts and looks neither at sources nor at "at least" entries.
 */
#include "relax/petri_incidence.h"

#include <algorithm>
#include <map>

namespace {

// The larger of the guard and the decrement on each place.
place_weights_t needs_of(const petri_transition_t& t)
{
    // The map merges several guards and updates of one place and yields the places in ascending
    // order. A new place starts at 0, so a guard of 3 with an update of -1 gives a need of 3.
    std::map<unsigned, std::int64_t> need;
    for (const petri_atom_t& g : t.guards)
        if (g.count > 0)
            need[g.place] = std::max<std::int64_t>(need[g.place], g.count);
    for (const petri_update_t& u : t.updates)
        if (u.constant < 0)
            need[u.place] = std::max(need[u.place], -u.constant);
    return place_weights_t(need.begin(), need.end());
}

} // namespace

bool linear_net(const petri_net_t& net)
{
    for (const petri_transition_t& t : net.transitions)
        for (const petri_update_t& u : t.updates)
            if (!u.sources.empty())
                return false;
    std::vector<char> given(net.places.size(), 0);
    for (const petri_init_t& e : net.init) {
        if (e.at_least)
            return false;
        // A place without an initial entry fails the net too, as its count is then unknown.
        given[e.place] = 1;
    }
    return std::all_of(given.begin(), given.end(), [](char g) { return g != 0; });
}

petri_incidence_t incidence_of(const petri_net_t& net)
{
    petri_incidence_t inc;
    inc.places = static_cast<unsigned>(net.places.size());
    inc.m0.assign(inc.places, 0);
    for (const petri_init_t& e : net.init)
        inc.m0[e.place] = e.count;
    inc.change.reserve(net.transitions.size());
    inc.needs.reserve(net.transitions.size());
    for (const petri_transition_t& t : net.transitions) {
        place_weights_t change;
        for (const petri_update_t& u : t.updates)
            if (u.constant != 0)
                change.emplace_back(u.place, u.constant);
        std::sort(change.begin(), change.end());
        inc.change.push_back(std::move(change));
        inc.needs.push_back(needs_of(t));
    }
    return inc;
}

// An independent, plainly written explorer for the tests of src/explore:
// markings are std::vector counts in a std::map, transitions fire by the
// net model's rules read straight from petri_net_t (guards, decrements'
// tokens, constants first, then every origin's tokens moved to its update's
// place, in 128-bit arithmetic), and the breadth-first order is a std::deque
// of markings, each one's enabled transitions fired in ascending order.
// It shares no code with the explorer under test.
#pragma once

#include "petri/petri_net.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

namespace reference {

typedef std::vector<std::uint64_t> marking_t;

enum class fired_t { disabled, fired, overflow };

inline bool enabled(const petri_transition_t& tr, const marking_t& m)
{
    for (const petri_atom_t& g : tr.guards)
        if (m[g.place] < g.count)
            return false;
    for (const petri_update_t& u : tr.updates)
        if (u.constant < 0 && static_cast<__int128>(m[u.place]) < -static_cast<__int128>(u.constant))
            return false;
    return true;
}

// The marking after tr in m, into out.
inline fired_t fire(const petri_transition_t& tr, const marking_t& m, marking_t& out)
{
    if (!enabled(tr, m))
        return fired_t::disabled;
    std::vector<__int128> added(m.begin(), m.end());
    for (const petri_update_t& u : tr.updates)
        added[u.place] += u.constant;
    std::vector<__int128> next = added;
    for (const petri_update_t& u : tr.updates)
        for (const unsigned y : u.sources) {
            next[y] -= added[y];
            next[u.place] += added[y];
        }
    out.assign(m.size(), 0);
    for (std::size_t p = 0; p < m.size(); ++p) {
        if (next[p] > static_cast<__int128>(UINT64_MAX))
            return fired_t::overflow;
        out[p] = static_cast<std::uint64_t>(next[p]);
    }
    return fired_t::fired;
}

// The least initial marking: "at least" and unlisted places from their
// least count (0 when unlisted).
inline marking_t initial(const petri_net_t& net)
{
    marking_t m(net.places.size(), 0);
    for (const petri_init_t& i : net.init)
        m[i.place] = i.count;
    return m;
}

inline bool initial_exact(const petri_net_t& net)
{
    std::vector<char> exact(net.places.size(), 0);
    for (const petri_init_t& i : net.init)
        exact[i.place] = !i.at_least;
    for (const char e : exact)
        if (!e)
            return false;
    return true;
}

struct exploration_t {
    std::vector<marking_t> order; // in the order found
    std::vector<std::size_t> parent;
    std::vector<unsigned> via; // the transition from the parent
    std::size_t expanded = 0;
    bool closed = false;  // every successor of every marking found, none overflowed
    bool overflow = false;
    bool budget = false;  // a new marking beyond max_markings was found
    std::vector<std::uint64_t> max_tokens;
    std::vector<char> ever_enabled; // in the markings whose expansion began
};

// Breadth first from the least initial marking; ends at the first new
// marking beyond max_markings.
inline exploration_t explore(const petri_net_t& net, std::size_t max_markings)
{
    exploration_t x;
    x.ever_enabled.assign(net.transitions.size(), 0);
    std::map<marking_t, std::size_t> index;
    const marking_t m0 = initial(net);
    if (max_markings == 0) {
        x.budget = true;
        return x;
    }
    index[m0] = 0;
    x.order.push_back(m0);
    x.parent.push_back(0);
    x.via.push_back(0);
    x.max_tokens = m0;
    marking_t next;
    for (std::size_t i = 0; i < x.order.size(); ++i) {
        for (unsigned t = 0; t < net.transitions.size(); ++t)
            if (enabled(net.transitions[t], x.order[i]))
                x.ever_enabled[t] = 1;
        for (unsigned t = 0; t < net.transitions.size(); ++t) {
            const fired_t f = fire(net.transitions[t], x.order[i], next);
            if (f == fired_t::overflow)
                x.overflow = true;
            if (f != fired_t::fired || index.count(next))
                continue;
            if (x.order.size() == max_markings) {
                x.budget = true;
                return x;
            }
            index[next] = x.order.size();
            x.order.push_back(next);
            x.parent.push_back(i);
            x.via.push_back(t);
            for (std::size_t p = 0; p < next.size(); ++p)
                x.max_tokens[p] = std::max(x.max_tokens[p], next[p]);
        }
        ++x.expanded;
    }
    x.closed = !x.overflow;
    return x;
}

// The marking a run leads to from the least initial marking, or nothing
// when some transition of it is not enabled where it is fired.
inline bool replay(const petri_net_t& net, const std::vector<unsigned>& run, marking_t& m)
{
    m = initial(net);
    marking_t next;
    for (const unsigned t : run) {
        if (t >= net.transitions.size() || fire(net.transitions[t], m, next) != fired_t::fired)
            return false;
        m = next;
    }
    return true;
}

} // namespace reference

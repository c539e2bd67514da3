/*
 * Steps a net's markings by its firing rule and enumerates the reachable ones. visit_reachable
 * takes markings from a queue, hands each to the caller's visitor, fires the enabled transitions
 * and queues results whose packed form is new. Packing keeps the seen set small; a count that
 * would pass 64 bits ends the enumeration without a result.
 */
#include "check/net_markings.h"

#include <deque>
#include <limits>
#include <string>
#include <unordered_set>

namespace marking_packing {

// A marking packed for the set of seen ones: its non-empty places as
// (gap from the previous one, count), both in 7-bit groups, so that a
// sparse marking of a large net costs a few bytes.
void put_varint(std::string& out, std::uint64_t v)
{
    // The high bit says that another group follows, lowest group first: 300 becomes 0xAC 0x02.
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

// {0, 0, 5, 0, 300} gives gap 2, count 5, gap 2, count 300. Different markings of one net must
// give different strings, since the seen set compares nothing else; each number marks its own end,
// so the pairs cannot run together.
std::string packed(const counts_t& m)
{
    std::string out;
    std::size_t last = 0;
    for (std::size_t p = 0; p < m.size(); ++p)
        if (m[p] != 0) {
            put_varint(out, p - last);
            put_varint(out, m[p]);
            last = p;
        }
    return out;
}

} // namespace marking_packing


counts_t least_initial_marking(const petri_net_t& net, bool& exact)
{
    counts_t m(net.places.size(), 0);
    std::vector<char> named(net.places.size(), 0);
    exact = true;
    for (const petri_init_t& e : net.init) {
        m[e.place] = e.count;
        named[e.place] = 1;
        exact = exact && !e.at_least;
    }
    // A place no init entry names stays at 0 in the result but may start with more, so it too
    // makes the marking inexact.
    for (const char n : named)
        exact = exact && n != 0;
    return m;
}

bool transition_enabled(const petri_transition_t& t, const counts_t& m)
{
    for (const petri_atom_t& g : t.guards)
        if (m[g.place] < g.count)
            return false;
    for (const petri_update_t& u : t.updates)
        if (u.constant < 0 && m[u.place] < static_cast<std::uint64_t>(-u.constant))
            return false;
    return true;
}

std::optional<counts_t> fire_transition(const petri_transition_t& t, const counts_t& m)
{
    if (!transition_enabled(t, m))
        return std::nullopt;
    counts_t next = m;
    const std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
    for (const petri_update_t& u : t.updates) {
        if (u.constant >= 0 && next[u.place] > top - static_cast<std::uint64_t>(u.constant))
            return std::nullopt;
        next[u.place] = static_cast<std::uint64_t>(static_cast<__int128>(next[u.place]) + u.constant);
    }
    // Transfers: every origin's tokens (after the constants) into its place,
    // all at once; an origin ends empty unless tokens flow into it.
    counts_t after = next;
    // Origins are cleared before any tokens arrive, and the amounts are read from `next`, so the
    // order of updates does not matter: with p=3 and q=5 each flowing into the other, both go to 0
    // and end as p=5, q=3.
    for (const petri_update_t& u : t.updates)
        for (const unsigned o : u.sources)
            after[o] = 0;
    for (const petri_update_t& u : t.updates)
        for (const unsigned o : u.sources) {
            if (after[u.place] > top - next[o])
                return std::nullopt;
            after[u.place] += next[o];
        }
    return after;
}

std::optional<std::uint64_t> visit_reachable(const petri_net_t& net, const counts_t& initial, std::uint64_t limit,
                                             const std::function<bool(const counts_t&)>& visit,
                                             const std::function<bool()>& stop)
{
    std::unordered_set<std::string> seen;
    std::deque<counts_t> todo;
    seen.insert(marking_packing::packed(initial));
    todo.push_back(initial);
    std::uint64_t visited = 0;
    while (!todo.empty()) {
        const counts_t m = std::move(todo.front());
        todo.pop_front();
        if ((++visited & 0xfff) == 0 && stop && stop())
            return std::nullopt;
        if (!visit(m))
            return visited;
        for (const petri_transition_t& t : net.transitions) {
            // Tested first so that an empty result of fire_transition below can only mean an
            // overflow.
            if (!transition_enabled(t, m))
                continue;
            std::optional<counts_t> next = fire_transition(t, m);
            if (!next)
                return std::nullopt; // a count would overflow: not every marking is seen
            if (seen.insert(marking_packing::packed(*next)).second) {
                if (seen.size() > limit)
                    return std::nullopt;
                todo.push_back(std::move(*next));
            }
        }
    }
    return visited;
}

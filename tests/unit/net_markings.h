// A bounded search over a .spec net's markings with the net's own rules (the
// evidence checker's fire_rule, which never sees the translation): the
// reference the translation's verdicts are held against.
#pragma once

#include "check/net_check.h"
#include "spec/spec_net.h"

#include <deque>
#include <set>
#include <vector>

namespace net_markings {

// Whether some run of the net's rules from an initial marking with at most
// two extra tokens per open place, never holding more than `cap` tokens,
// covers a cone.
inline bool bounded_search_covers(const petri_net_t& net, std::uint64_t cap)
{
    const std::size_t n = net.places.size();
    std::vector<std::uint64_t> base(n, 0);
    std::vector<char> open(n, 1);
    for (const petri_init_t& e : net.init) {
        base[e.place] = e.count;
        open[e.place] = e.at_least ? 1 : 0;
    }
    std::set<marking_t> seen;
    std::deque<marking_t> work;
    for (unsigned extra = 0; extra < (1u << (2 * n)); ++extra) {
        marking_t m = base;
        bool valid = true;
        for (std::size_t p = 0; p < n; ++p) {
            const unsigned add = (extra >> (2 * p)) & 3;
            valid = valid && (add == 0 || (open[p] && add < 3));
            m[p] += add;
        }
        if (valid && seen.insert(m).second)
            work.push_back(m);
    }
    while (!work.empty()) {
        const marking_t m = work.front();
        work.pop_front();
        for (const petri_cone_t& c : net.cones) {
            bool covered = true;
            for (const petri_atom_t& a : c.atoms)
                covered = covered && m[a.place] >= a.count;
            if (covered)
                return true;
        }
        for (const petri_transition_t& r : net.transitions) {
            const std::optional<marking_t> next = fire_rule(r, m);
            std::uint64_t total = 0;
            if (next)
                for (const std::uint64_t t : *next)
                    total += t;
            if (next && total <= cap && seen.insert(*next).second)
                work.push_back(*next);
        }
    }
    return false;
}

} // namespace net_markings

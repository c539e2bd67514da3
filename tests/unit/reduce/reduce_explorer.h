// What the reduction tests compare with: nets written as short texts, and
// an explorer of their markings that shares nothing with src/reduce. It
// fires transitions as src/petri/petri_net.h defines them (guards hold,
// every negative constant has its tokens, constants added) breadth first
// over a std::map of markings, each with the run that first reached it.
//
//   places a=1 b c=2          places with their initial tokens (0 if none)
//   t1: a -> b                a transition: what it takes -> what it puts,
//   t2: 2*b + c -> c + a      weights as k*place, "-" for nothing
#pragma once

#include "petri/petri_net.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace reduce_test {

typedef std::vector<std::int64_t> marking_t;

inline std::map<unsigned, std::int64_t> side_of(const petri_net_t& net, const std::string& text)
{
    std::map<unsigned, std::int64_t> side;
    std::istringstream in(text);
    std::string term;
    while (in >> term) {
        if (term == "+" || term == "-")
            continue;
        std::int64_t k = 1;
        const std::size_t star = term.find('*');
        if (star != std::string::npos) {
            k = std::stoll(term.substr(0, star));
            term = term.substr(star + 1);
        }
        unsigned p = 0;
        while (p < net.places.size() && net.places[p] != term)
            ++p;
        if (p == net.places.size())
            throw std::invalid_argument("no place " + term);
        side[p] += k;
    }
    return side;
}

// The net of a text as the header shows it.
inline petri_net_t net_of_text(const std::string& text)
{
    petri_net_t net;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string first;
        if (!(in >> first))
            continue;
        if (first == "places") {
            std::string decl;
            while (in >> decl) {
                const std::size_t eq = decl.find('=');
                net.places.push_back(decl.substr(0, eq));
                const std::uint32_t count = eq == std::string::npos ? 0 : std::stoul(decl.substr(eq + 1));
                net.init.push_back({0, static_cast<unsigned>(net.places.size() - 1), count, false});
            }
            continue;
        }
        const std::string rest = line.substr(line.find(':') + 1);
        const std::size_t arrow = rest.find("->");
        const auto pre = side_of(net, rest.substr(0, arrow)), post = side_of(net, rest.substr(arrow + 2));
        petri_transition_t t;
        t.id = first.substr(0, first.find(':'));
        std::map<unsigned, std::int64_t> change = post;
        for (const auto& [p, w] : pre) {
            t.guards.push_back({p, static_cast<std::uint32_t>(w)});
            change[p] -= w;
        }
        for (const auto& [p, c] : change)
            if (c != 0)
                t.updates.push_back({0, p, {}, c});
        net.transitions.push_back(t);
    }
    return net;
}

inline marking_t initial_marking(const petri_net_t& net)
{
    marking_t m(net.places.size(), 0);
    for (const petri_init_t& i : net.init)
        m[i.place] = i.count;
    return m;
}

inline bool enabled(const petri_transition_t& t, const marking_t& m)
{
    for (const petri_atom_t& g : t.guards)
        if (m[g.place] < g.count)
            return false;
    for (const petri_update_t& u : t.updates)
        if (u.constant < 0 && m[u.place] < -u.constant)
            return false;
    return true;
}

inline marking_t fire(const petri_transition_t& t, marking_t m)
{
    for (const petri_update_t& u : t.updates)
        m[u.place] += u.constant; // the nets here have no origins
    return m;
}

// Fires a run from the initial marking; nothing when a transition of it is
// not enabled.
inline std::optional<marking_t> replay(const petri_net_t& net, const std::vector<unsigned>& run)
{
    marking_t m = initial_marking(net);
    for (const unsigned t : run) {
        if (t >= net.transitions.size() || !enabled(net.transitions[t], m))
            return std::nullopt;
        m = fire(net.transitions[t], m);
    }
    return m;
}

struct reached_t {
    std::map<marking_t, std::pair<marking_t, unsigned>> parent; // marking -> (marking before, transition)
    std::vector<marking_t> order;                               // breadth first
    bool complete = true;

    std::vector<unsigned> run_to(marking_t m) const
    {
        std::vector<unsigned> run;
        while (m != order.front()) {
            const auto& [before, t] = parent.at(m);
            run.insert(run.begin(), t);
            m = before;
        }
        return run;
    }
};

// Every reachable marking, unless there are more than `cap` (then
// `complete` is false).
inline reached_t explore(const petri_net_t& net, std::size_t cap)
{
    reached_t r;
    const marking_t m0 = initial_marking(net);
    r.parent.emplace(m0, std::make_pair(m0, 0u));
    r.order.push_back(m0);
    for (std::size_t i = 0; i < r.order.size(); ++i) {
        const marking_t m = r.order[i];
        for (unsigned t = 0; t < net.transitions.size(); ++t) {
            if (!enabled(net.transitions[t], m))
                continue;
            marking_t next = fire(net.transitions[t], m);
            if (r.parent.count(next))
                continue;
            if (r.order.size() >= cap) {
                r.complete = false;
                return r;
            }
            r.parent.emplace(next, std::make_pair(m, t));
            r.order.push_back(std::move(next));
        }
    }
    return r;
}

} // namespace reduce_test

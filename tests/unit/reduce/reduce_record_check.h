// The invariants of a reduction's record, checked against the original
// net with nothing of src/reduce but the record itself: maps in range and
// consistent, every visible place kept with its initial tokens, every
// reduced transition needing and changing on the kept places what its
// whole word does, every visible transition either
// standing as the first of a reduced transition's word or proved dead.
// Used by the unit tests and by the sweep over the contest's nets.
#pragma once

#include "petri/petri_net.h"
#include "reduce/reduction.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace reduce_check {

typedef std::map<unsigned, std::int64_t> sparse_t;

// What a transition needs from each place, and what it changes.
inline void needs_and_change(const petri_transition_t& t, sparse_t& need, sparse_t& change)
{
    for (const petri_atom_t& g : t.guards)
        need[g.place] = std::max<std::int64_t>(need[g.place], g.count);
    for (const petri_update_t& u : t.updates) {
        change[u.place] += u.constant;
        if (u.constant < 0)
            need[u.place] = std::max<std::int64_t>(need[u.place], -u.constant);
    }
    std::erase_if(need, [](const auto& e) { return e.second == 0; });
}

inline std::string check_net(const petri_net_t& net)
{
    const std::size_t n = net.places.size();
    std::vector<char> init(n, 0);
    for (const petri_init_t& i : net.init) {
        if (i.place >= n || init[i.place] || i.at_least)
            return "an init entry out of range, repeated or inexact";
        init[i.place] = 1;
    }
    for (const petri_transition_t& t : net.transitions) {
        std::vector<char> guarded(n, 0), updated(n, 0);
        for (const petri_atom_t& g : t.guards) {
            if (g.place >= n || guarded[g.place])
                return "transition " + t.id + ": a guard out of range or repeated";
            guarded[g.place] = 1;
        }
        for (const petri_update_t& u : t.updates) {
            if (u.place >= n || updated[u.place] || !u.sources.empty())
                return "transition " + t.id + ": an update out of range, repeated or with origins";
            updated[u.place] = 1;
        }
    }
    if (!net.place_names.empty() && net.place_names.size() != n)
        return "place names do not match the places";
    return "";
}

inline std::string check_places(const petri_net_t& original, const reduction_t& r)
{
    if (r.place_origin.size() != r.net.places.size() || r.place_of.size() != original.places.size())
        return "place maps of the wrong size";
    for (std::size_t i = 0; i < r.place_origin.size(); ++i) {
        const unsigned p = r.place_origin[i];
        if (p >= original.places.size() || (i > 0 && r.place_origin[i - 1] >= p) ||
            r.place_of[p] != static_cast<int>(i) || r.net.places[i] != original.places[p])
            return "place map broken at reduced place " + std::to_string(i);
    }
    for (unsigned p = 0; p < original.places.size(); ++p)
        if (r.place_of[p] >= 0 && r.place_origin[static_cast<unsigned>(r.place_of[p])] != p)
            return "place_of and place_origin disagree at " + original.places[p];
    for (const unsigned p : r.visible_places)
        if (r.place_of[p] < 0)
            return "visible place " + original.places[p] + " removed";
    std::map<unsigned, std::int64_t> m0;
    for (const petri_init_t& i : original.init)
        m0[i.place] = i.count;
    for (const petri_init_t& i : r.net.init)
        if (m0[r.place_origin[i.place]] != i.count)
            return "initial tokens changed on " + r.net.places[i.place];
    return "";
}

// A reduced transition against its word: it needs from each kept place
// what the word needs to fire from start to end (the largest of each
// transition's need less what the ones before it added), and changes the
// kept places as the whole word does.
inline std::string check_word(const petri_net_t& original, const reduction_t& r, unsigned t)
{
    const std::vector<unsigned>& word = r.transition_word[t];
    if (word.empty())
        return "reduced transition " + std::to_string(t) + " has an empty word";
    sparse_t need, change, word_need, word_change;
    needs_and_change(r.net.transitions[t], need, change);
    for (const unsigned w : word) {
        if (w >= original.transitions.size())
            return "a word names a transition out of range";
        sparse_t n, c;
        needs_and_change(original.transitions[w], n, c);
        for (const auto& [p, v] : n)
            if (r.place_of[p] >= 0) {
                const unsigned q = static_cast<unsigned>(r.place_of[p]);
                word_need[q] = std::max(word_need[q], v - word_change[q]);
            }
        for (const auto& [p, v] : c)
            if (r.place_of[p] >= 0)
                word_change[static_cast<unsigned>(r.place_of[p])] += v;
    }
    std::erase_if(change, [](const auto& e) { return e.second == 0; });
    std::erase_if(word_change, [](const auto& e) { return e.second == 0; });
    std::erase_if(word_need, [](const auto& e) { return e.second <= 0; });
    if (need != word_need || change != word_change)
        return "reduced transition " + r.net.transitions[t].id + " is not its word on the kept places";
    return "";
}

inline std::string check_transitions(const petri_net_t& original, const reduction_t& r)
{
    if (r.transition_word.size() != r.net.transitions.size() || r.enabled_as.size() != original.transitions.size() ||
        r.dead.size() != original.transitions.size())
        return "transition maps of the wrong size";
    for (unsigned t = 0; t < r.net.transitions.size(); ++t)
        if (std::string e = check_word(original, r, t); !e.empty())
            return e;
    std::vector<char> visible(original.transitions.size(), 0);
    for (const unsigned t : r.visible_transitions)
        visible[t] = 1;
    for (unsigned t = 0; t < original.transitions.size(); ++t) {
        const int as = r.enabled_as[t];
        if (as >= 0 && (static_cast<std::size_t>(as) >= r.net.transitions.size() ||
                        r.transition_word[static_cast<unsigned>(as)].front() != t))
            return "enabled_as of " + original.transitions[t].id + " is not a transition its word starts with";
        if (r.applied && visible[t] && as == not_tracked)
            return "visible transition " + original.transitions[t].id + " not tracked";
        if (r.applied && !visible[t] && as != not_tracked)
            return "invisible transition " + original.transitions[t].id + " tracked";
        if (as == never_enabled && !r.dead[t])
            return "transition " + original.transitions[t].id + " never enabled but not dead";
    }
    return "";
}

// Empty when every invariant holds, else what is wrong.
inline std::string check_record(const petri_net_t& original, const reduction_t& r)
{
    for (const std::string& e : {check_net(r.net), check_places(original, r), check_transitions(original, r)})
        if (!e.empty())
            return e;
    return "";
}

} // namespace reduce_check

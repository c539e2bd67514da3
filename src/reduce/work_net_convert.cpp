/*
 * Carries a net into the form the rules work on and back out again. work_net_of checks the initial
 * values and arcs and either refuses with a reason or starts every transition as a word of itself.
 * After the rules have run, reduction_of renumbers the surviving places, rebuilds the surviving
 * transitions on those numbers and records the maps between both nets. identity_reduction fills
 * the same record for a net left unchanged.
 */
#include "reduce/work_net_convert.h"

#include <algorithm>

namespace {

std::vector<unsigned> sorted_unique(std::vector<unsigned> v)
{
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

// Joins at most four ids and then gives the full length: a word of six transitions a to f becomes
// "a+b+c+d+...(6)". The word must not be empty.
std::string word_id(const petri_net_t& original, const std::vector<unsigned>& word)
{
    std::string id = original.transitions[word.front()].id;
    const std::size_t shown = std::min<std::size_t>(word.size(), 4);
    for (std::size_t i = 1; i < shown; ++i)
        id += "+" + original.transitions[word[i]].id;
    if (word.size() > shown)
        id += "+...(" + std::to_string(word.size()) + ")";
    return id;
}

void record_places(const petri_net_t& original, const work_net_t& work, reduction_t& r)
{
    // Removed places keep -1; the others get consecutive new numbers in their original order.
    r.place_of.assign(original.places.size(), -1);
    for (unsigned p = 0; p < work.m0.size(); ++p) {
        if (!work.place_alive[p])
            continue;
        r.place_of[p] = static_cast<int>(r.place_origin.size());
        r.place_origin.push_back(p);
        r.net.places.push_back(original.places[p]);
        if (!original.place_names.empty())
            r.net.place_names.push_back(original.place_names[p]);
        // The place was appended just above, so size() - 1 is its new number.
        r.net.init.push_back({0, static_cast<unsigned>(r.net.places.size() - 1),
                              static_cast<std::uint32_t>(work.m0[p]), false});
    }
}

// Relies on alive transitions naming only alive places, since a removed place would turn -1 into a
// huge index. New numbers rise with the old ones, so the lists stay ascending.
pt_arcs_t renamed(const pt_arcs_t& a, const std::vector<int>& place_of)
{
    pt_arcs_t out;
    for (const auto& [p, w] : a.pre)
        out.pre.emplace_back(static_cast<unsigned>(place_of[p]), w);
    for (const auto& [p, w] : a.post)
        out.post.emplace_back(static_cast<unsigned>(place_of[p]), w);
    return out;
}

} // namespace

std::optional<work_net_t> work_net_of(const petri_net_t& net, const reduce_visible_t& visible, std::string& refusal)
{
    work_net_t w;
    const std::size_t n = net.places.size();
    w.m0.assign(n, 0);
    // Tells a place explicitly set to 0 from one with no initial value; both have 0 in m0.
    std::vector<char> given(n, 0);
    for (const petri_init_t& i : net.init) {
        if (i.at_least) {
            refusal = "an initial value is \"at least\"";
            return std::nullopt;
        }
        // If a place is listed twice, the later count wins.
        w.m0[i.place] = i.count;
        given[i.place] = 1;
    }
    if (std::find(given.begin(), given.end(), 0) != given.end()) {
        refusal = "a place has no initial value";
        return std::nullopt;
    }
    for (unsigned t = 0; t < net.transitions.size(); ++t) {
        std::optional<pt_arcs_t> a = transition_arcs(net.transitions[t]);
        if (!a) {
            refusal = "a transition has a transfer or a weight above 32 bits";
            return std::nullopt;
        }
        w.transitions.push_back({std::move(*a), {t}, false, true});
    }
    w.place_alive.assign(n, 1);
    w.place_visible.assign(n, 0);
    for (const unsigned p : visible.places)
        w.place_visible[p] = 1;
    for (const unsigned t : visible.transitions)
        w.transitions[t].visible = true;
    w.dead_original.assign(net.transitions.size(), 0);
    return w;
}

reduction_t reduction_of(const petri_net_t& original, work_net_t& work, const reduce_visible_t& visible)
{
    reduction_t r;
    r.applied = true;
    r.visible_places = sorted_unique(visible.places);
    r.visible_transitions = sorted_unique(visible.transitions);
    // Has to come before the transition loop, which renames arcs through r.place_of.
    record_places(original, work, r);
    r.enabled_as.assign(original.transitions.size(), not_tracked);
    for (const unsigned t : r.visible_transitions)
        r.enabled_as[t] = never_enabled; // unless a kept transition stands for it
    for (const work_transition_t& tr : work.transitions) {
        if (!tr.alive)
            continue;
        const int index = static_cast<int>(r.net.transitions.size());
        petri_transition_t t = transition_of_arcs(renamed(tr.arcs, r.place_of));
        t.id = word_id(original, tr.word);
        t.line = original.transitions[tr.word.front()].line;
        r.net.transitions.push_back(std::move(t));
        r.transition_word.push_back(tr.word);
        // Several kept transitions can begin with the same original one; the first in order is
        // recorded, because the entry is then no longer never_enabled.
        if (tr.visible && r.enabled_as[tr.word.front()] == never_enabled)
            r.enabled_as[tr.word.front()] = index;
    }
    r.dead = work.dead_original;
    // Moves the log out, so the working net no longer holds its steps after this call.
    r.steps = std::move(work.steps);
    r.work = work.work;
    return r;
}

reduction_t identity_reduction(const petri_net_t& net, const reduce_visible_t& visible, std::string refusal)
{
    reduction_t r;
    r.net = net;
    r.refusal = std::move(refusal);
    r.visible_places = sorted_unique(visible.places);
    r.visible_transitions = sorted_unique(visible.transitions);
    for (unsigned p = 0; p < net.places.size(); ++p) {
        r.place_origin.push_back(p);
        r.place_of.push_back(static_cast<int>(p));
    }
    for (unsigned t = 0; t < net.transitions.size(); ++t) {
        r.transition_word.push_back({t});
        // Here every transition is tracked, not just the visible ones, since each stands for
        // itself.
        r.enabled_as.push_back(static_cast<int>(t));
    }
    r.dead.assign(net.transitions.size(), 0);
    r.stats = empty_rule_stats();
    return r;
}

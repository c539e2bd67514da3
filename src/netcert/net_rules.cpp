#include "netcert/net_rules.h"

#include <algorithm>
#include <map>

std::optional<marking_t> fire_rule(const petri_transition_t& rule, const marking_t& m)
{
    for (const petri_atom_t& g : rule.guards)
        if (m[g.place] < g.count)
            return std::nullopt;
    // The constants first: a decrement needs its tokens before the rule.
    marking_t added = m;
    for (const petri_update_t& u : rule.updates) {
        if (u.constant < 0 && m[u.place] < static_cast<std::uint64_t>(-u.constant))
            return std::nullopt;
        added[u.place] = u.constant < 0 ? m[u.place] - static_cast<std::uint64_t>(-u.constant)
                                        : m[u.place] + static_cast<std::uint64_t>(u.constant);
    }
    // Then every origin moves all its tokens to its update's place.
    marking_t next = added;
    for (const petri_update_t& u : rule.updates)
        for (const unsigned y : u.sources) {
            next[y] -= added[y];
            next[u.place] += added[y];
        }
    return next;
}

rule_form_t rule_form(const petri_transition_t& rule)
{
    std::map<unsigned, rule_place_t> at;
    const auto touch = [&at](unsigned p) -> rule_place_t& {
        const auto [it, fresh] = at.try_emplace(p);
        if (fresh)
            it->second.place = it->second.dest = p;
        return it->second;
    };
    for (const petri_atom_t& g : rule.guards) {
        rule_place_t& x = touch(g.place);
        x.need = std::max<std::uint64_t>(x.need, g.count);
    }
    for (const petri_update_t& u : rule.updates) {
        rule_place_t& x = touch(u.place);
        x.constant = u.constant;
        if (u.constant < 0)
            x.need = std::max<std::uint64_t>(x.need, static_cast<std::uint64_t>(-u.constant));
        for (const unsigned y : u.sources)
            touch(y).dest = u.place;
    }
    rule_form_t form;
    for (const auto& [p, x] : at)
        form.places.push_back(x);
    return form;
}

namespace {

// The choices of one destination that the tokens the rule needs leave
// short: how many tokens each of its contributors (`members`, indices into
// the form's places) holds beyond what the rule needs, so that together they
// put at least the covered count there. Minimal choices share out exactly
// the missing tokens.
struct group_t {
    std::vector<std::size_t> members;
    std::uint64_t missing = 0;
};

// How many ways `missing` tokens can be shared out among `k` places, capped
// at `limit` + 1.
std::size_t shares(std::uint64_t missing, std::size_t k, std::size_t limit)
{
    // C(missing + k - 1, k - 1), computed incrementally and capped.
    unsigned __int128 n = 1;
    for (std::size_t i = 1; i < k; ++i) {
        n = n * (missing + i) / i;
        if (n > limit)
            return limit + 1;
    }
    return static_cast<std::size_t>(n);
}

// Every way to share the missing tokens of groups[g] (from its member j on,
// `left` of them still to give) and of the later groups, on top of `m`.
void share_out(const rule_form_t& form, const std::vector<group_t>& groups, std::size_t g, std::size_t j,
               std::uint64_t left, marking_t& m, std::vector<marking_t>& out)
{
    if (g == groups.size()) {
        out.push_back(m);
        return;
    }
    const std::vector<std::size_t>& v = groups[g].members;
    const unsigned p = form.places[v[j]].place;
    if (j + 1 == v.size()) { // the last member takes what is left
        m[p] += left;
        share_out(form, groups, g + 1, 0, g + 1 < groups.size() ? groups[g + 1].missing : 0, m, out);
        m[p] -= left;
        return;
    }
    for (std::uint64_t k = 0; k <= left; ++k) {
        m[p] += k;
        share_out(form, groups, g, j + 1, left - k, m, out);
        m[p] -= k;
    }
}

} // namespace

bool rule_predecessors(const rule_form_t& form, const marking_t& covered, std::vector<marking_t>& out,
                       std::size_t limit)
{
    out.clear();
    marking_t m = covered; // places the rule does not touch keep their tokens
    std::map<unsigned, group_t> by_dest;
    for (std::size_t i = 0; i < form.places.size(); ++i) {
        const rule_place_t& x = form.places[i];
        m[x.place] = x.need;
        by_dest[x.dest].members.push_back(i);
    }
    std::vector<group_t> groups;
    unsigned __int128 count = 1;
    for (const rule_place_t& x : form.places) {
        const std::uint64_t want = covered[x.place];
        const auto it = by_dest.find(x.place);
        if (it == by_dest.end()) {
            if (want > 0)
                return true; // the rule empties this place: no predecessor
            continue;
        }
        // What the contributors put here when they hold what the rule needs.
        __int128 at_least = 0;
        for (const std::size_t i : it->second.members)
            at_least += static_cast<__int128>(form.places[i].need) + form.places[i].constant;
        if (at_least >= want)
            continue; // the tokens the rule needs cover it already
        group_t g = it->second;
        g.missing = static_cast<std::uint64_t>(want - at_least);
        count *= shares(g.missing, g.members.size(), limit);
        if (count > limit)
            return false;
        groups.push_back(std::move(g));
    }
    share_out(form, groups, 0, 0, groups.empty() ? 0 : groups[0].missing, m, out);
    return true;
}

bool marking_below(const marking_t& a, const marking_t& b)
{
    for (std::size_t p = 0; p < a.size(); ++p)
        if (a[p] > b[p])
            return false;
    return true;
}

marking_t cone_marking(std::size_t places, const petri_cone_t& cone)
{
    marking_t m(places, 0);
    for (const petri_atom_t& a : cone.atoms)
        m[a.place] = std::max<std::uint64_t>(m[a.place], a.count);
    return m;
}

exact_init_t exact_init(const petri_net_t& net)
{
    exact_init_t e;
    e.exact.assign(net.places.size(), 0);
    e.count.assign(net.places.size(), 0);
    for (const petri_init_t& i : net.init) {
        e.exact[i.place] = i.at_least ? 0 : 1;
        e.count[i.place] = i.count;
    }
    return e;
}

bool below_some_initial(const petri_net_t& net, const marking_t& m)
{
    for (const petri_init_t& i : net.init)
        if (!i.at_least && m[i.place] > i.count)
            return false;
    return true;
}

/*
 * Keeps the set of enabled transitions up to date from the places whose counts changed. After a
 * refresh, a transition is either listed as enabled or registered at one place that lacks tokens
 * for it. The full refresh builds this state and has to run before the first partial one. Both
 * kinds of list fill a gap with their last entry, so their order is arbitrary, and loops that
 * remove an entry look at the same index again.
 */
#include "explore/enabled_set.h"

#include <algorithm>
#include <bit>

enabled_set_t::enabled_set_t(const explore_net_t& net)
    : bits((net.transitions + 63) / 64, 0), at(net.transitions, not_listed), blocker(net.transitions, 0),
      blocker_need(net.transitions, 0), watch_at(net.transitions, not_listed), watch(net.places)
{
    list.reserve(net.transitions);
}

void enabled_set_t::enable(unsigned t)
{
    if (has(t))
        return;
    bits[t >> 6] ^= std::uint64_t(1) << (t & 63);
    at[t] = static_cast<std::uint32_t>(list.size());
    list.push_back(t);
}

void enabled_set_t::disable(unsigned t)
{
    if (!has(t))
        return;
    bits[t >> 6] ^= std::uint64_t(1) << (t & 63);
    const unsigned last = list.back();
    // When t is itself the last entry, these two lines change nothing. at[t] must be cleared after
    // them, or t would keep an index although it is gone.
    list[at[t]] = last;
    at[last] = at[t];
    list.pop_back();
    at[t] = not_listed;
}

void enabled_set_t::attach(unsigned t, unsigned p, tokens_t need)
{
    blocker[t] = p;
    blocker_need[t] = need;
    watch_at[t] = static_cast<std::uint32_t>(watch[p].size());
    watch[p].push_back(t);
}

void enabled_set_t::detach(unsigned t)
{
    // t must be watched: otherwise watch_at[t] is not_listed and no valid index.
    std::vector<unsigned>& w = watch[blocker[t]];
    const unsigned last = w.back();
    w[watch_at[t]] = last;
    watch_at[last] = watch_at[t];
    w.pop_back();
    watch_at[t] = not_listed;
}

// t (not watched) checked against m: enabled, or watching the first place
// it lacks tokens at.
void enabled_set_t::check(const explore_net_t& net, unsigned t, const tokens_t* m)
{
    ++ctr_checks;
    // One unmet need is enough to keep t disabled. If t needs 2 tokens at place 3 and 1 at place 5
    // and both are empty, it watches place 3 and moves to place 5 once place 3 holds 2.
    for (std::uint32_t i = net.need_begin[t]; i < net.need_begin[t + 1]; ++i)
        if (m[net.need_place[i]] < net.need_count[i]) {
            disable(t);
            attach(t, net.need_place[i], net.need_count[i]);
            return;
        }
    enable(t);
}

void enabled_set_t::refresh_all(const explore_net_t& net, const tokens_t* m)
{
    // The old watches go first because check attaches without detaching. The enabled list may
    // stay, as enable and disable skip a transition already in the right state.
    for (std::vector<unsigned>& w : watch)
        w.clear();
    std::fill(watch_at.begin(), watch_at.end(), not_listed);
    for (unsigned t = 0; t < net.transitions; ++t)
        check(net, t, m);
    ++ctr_full;
}

// p gained tokens: its watchers that now have what they need there.
void enabled_set_t::gained(const explore_net_t& net, const tokens_t* m, unsigned p)
{
    std::vector<unsigned>& w = watch[p];
    for (std::size_t i = 0; i < w.size();) {
        const unsigned t = w[i];
        if (blocker_need[t] > m[p]) {
            ++i;
            continue;
        }
        detach(t); // the last watcher takes index i
        check(net, t, m); // it lacks nothing at p: it watches another place, if any
    }
}

// p lost tokens (it held `was`): the enabled transitions that need more
// than it holds now.
void enabled_set_t::lost(const explore_net_t& net, const tokens_t* m, unsigned p, tokens_t was)
{
    const tokens_t now = m[p];
    const auto first = net.reader_need.begin() + net.reader_begin[p];
    const auto last = net.reader_need.begin() + net.reader_begin[p + 1];
    // Needs ascend within a place. When p falls from 5 to 2, the range holds the needs 3, 4 and 5:
    // needs up to 2 are still met, and those above 5 were not met before.
    const auto from = std::upper_bound(first, last, now);
    const auto to = std::upper_bound(from, last, was);
    if (static_cast<std::size_t>(to - from) <= list.size()) {
        for (auto k = from; k != to; ++k) {
            const unsigned t = net.reader[k - net.reader_need.begin()];
            // A reader disabled because of another place keeps its watch there. Attaching it again
            // would leave two entries for it.
            if (has(t)) {
                disable(t);
                attach(t, p, *k);
            }
        }
        return;
    }
    for (std::size_t j = 0; j < list.size();) {
        const unsigned t = list[j];
        const auto nfirst = net.need_place.begin() + net.need_begin[t];
        const auto nlast = net.need_place.begin() + net.need_begin[t + 1];
        // The binary search needs t's places in ascending order. A need of 0 stands for a t that
        // does not read p, and never exceeds `now`.
        const auto at_p = std::lower_bound(nfirst, nlast, p);
        const tokens_t need = at_p != nlast && *at_p == p ? net.need_count[at_p - net.need_place.begin()] : 0;
        if (need > now) {
            disable(t); // the last enabled one takes index j
            attach(t, p, need);
        } else {
            ++j;
        }
    }
}

void enabled_set_t::refresh(const explore_net_t& net, const tokens_t* m, std::span<const unsigned> places,
                            const tokens_t* before)
{
    // m already holds all the changes, so a transition that a gain enables has been checked
    // against the final counts, and the order of the places does not alter the resulting set.
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (m[places[i]] > before[i])
            gained(net, m, places[i]);
        else if (m[places[i]] < before[i])
            lost(net, m, places[i], before[i]);
    }
    ++ctr_partial;
}

void enabled_set_t::ascending(std::vector<unsigned>& out) const
{
    out.clear();
    for (std::size_t k = 0; k < bits.size(); ++k)
        for (std::uint64_t b = bits[k]; b != 0; b &= b - 1)
            out.push_back(static_cast<unsigned>(k * 64 + std::countr_zero(b)));
}

#include "explore/enabled_set.h"

#include <algorithm>
#include <bit>

namespace {

// The readers of p that need more than lo and at most hi tokens there.
std::pair<std::uint32_t, std::uint32_t> concerned(const explore_net_t& net, unsigned p, tokens_t lo, tokens_t hi)
{
    const auto first = net.reader_need.begin() + net.reader_begin[p];
    const auto last = net.reader_need.begin() + net.reader_begin[p + 1];
    const auto from = std::upper_bound(first, last, lo);
    const auto to = std::upper_bound(from, last, hi);
    return {static_cast<std::uint32_t>(from - net.reader_need.begin()),
            static_cast<std::uint32_t>(to - net.reader_need.begin())};
}

} // namespace

enabled_set_t::enabled_set_t(const explore_net_t& net)
    : bits((net.transitions + 63) / 64, 0), at(net.transitions, not_listed), stamp(net.transitions, 0)
{
    list.reserve(net.transitions);
}

void enabled_set_t::put(unsigned t, bool enabled)
{
    if (enabled == has(t))
        return;
    bits[t >> 6] ^= std::uint64_t(1) << (t & 63);
    if (enabled) {
        at[t] = static_cast<std::uint32_t>(list.size());
        list.push_back(t);
    } else {
        const unsigned last = list.back();
        list[at[t]] = last;
        at[last] = at[t];
        list.pop_back();
        at[t] = not_listed;
    }
}

void enabled_set_t::next_round()
{
    if (++round == 0) { // the stamps wrapped: start them afresh
        std::fill(stamp.begin(), stamp.end(), 0);
        round = 1;
    }
}

// Fewer transitions are enabled than p has concerned readers: the enabled
// ones that need more than `now` tokens at p are found among themselves.
void enabled_set_t::disable_needing(const explore_net_t& net, unsigned p, tokens_t now)
{
    for (std::size_t j = 0; j < list.size();) {
        const unsigned t = list[j];
        const auto first = net.need_place.begin() + net.need_begin[t];
        const auto last = net.need_place.begin() + net.need_begin[t + 1];
        const auto at_p = std::lower_bound(first, last, p);
        if (at_p != last && *at_p == p && net.need_count[at_p - net.need_place.begin()] > now) {
            put(t, false); // the last enabled one takes its index
            stamp[t] = round;
        } else {
            ++j;
        }
    }
}

void enabled_set_t::refresh_all(const explore_net_t& net, const tokens_t* m)
{
    for (unsigned t = 0; t < net.transitions; ++t)
        put(t, explore_enabled(net, t, m));
    ctr_checks += net.transitions;
    ++ctr_full;
}

void enabled_set_t::refresh(const explore_net_t& net, const tokens_t* m, std::span<const unsigned> places,
                            const tokens_t* before)
{
    next_round();
    for (std::size_t i = 0; i < places.size(); ++i) {
        const unsigned p = places[i];
        const tokens_t was = before[i], now = m[p];
        if (was == now)
            continue;
        const auto [from, to] = concerned(net, p, std::min(was, now), std::max(was, now));
        if (now < was && list.size() < to - from) {
            disable_needing(net, p, now);
            continue;
        }
        for (std::uint32_t k = from; k < to; ++k) {
            const unsigned t = net.reader[k];
            if (stamp[t] == round)
                continue;
            stamp[t] = round;
            if (now < was) {
                put(t, false); // it needs more than p holds now
            } else {
                put(t, explore_enabled(net, t, m));
                ++ctr_checks;
            }
        }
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

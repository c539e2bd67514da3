#include "explore/enabled_set.h"

#include <algorithm>
#include <bit>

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

void enabled_set_t::refresh_all(const explore_net_t& net, const tokens_t* m)
{
    for (unsigned t = 0; t < net.transitions; ++t)
        put(t, explore_enabled(net, t, m));
    ctr_checks += net.transitions;
    ++ctr_full;
}

void enabled_set_t::refresh(const explore_net_t& net, const tokens_t* m, std::span<const unsigned> changed)
{
    std::size_t work = 0;
    for (const unsigned p : changed)
        work += net.reader_begin[p + 1] - net.reader_begin[p];
    if (work > net.need_place.size()) {
        refresh_all(net, m);
        return;
    }
    if (++round == 0) { // the stamps wrapped: start them afresh
        std::fill(stamp.begin(), stamp.end(), 0);
        round = 1;
    }
    for (const unsigned p : changed)
        for (std::uint32_t i = net.reader_begin[p]; i < net.reader_begin[p + 1]; ++i) {
            const unsigned t = net.reader[i];
            if (stamp[t] == round)
                continue;
            stamp[t] = round;
            put(t, explore_enabled(net, t, m));
            ++ctr_checks;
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

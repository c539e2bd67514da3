// Enumeration of the distinct sub-multisets of a multiset held as counts.
//
// The multiset is given as `local_cap_t` entries, strictly ascending by
// local: each local with the most threads of it a sub-multiset may take (a
// state's count, capped at the projection bound; the bound itself for an
// omega local). `for_each_sub_multiset` visits every distinct sub-multiset
// of one size once, as an ascending list of threads, in the lexicographic
// order of those lists. It chooses a count per local, so its work is per
// sub-multiset and distinct local, never per thread of the multiset.
#pragma once

#include <cstddef>
#include <vector>

struct local_cap_t {
    unsigned local = 0;
    unsigned cap = 0; // at least 1
};

namespace combination_detail {

// Extends `out` (holding the threads chosen from the entries before `from`)
// by `rest` more threads from the entries from `from` on; `room[j]` is the
// sum of the caps from entry j on. False once f returned false.
template <class F> bool extend(const std::vector<local_cap_t>& caps, const std::vector<std::size_t>& room,
                               std::size_t from, std::size_t rest, std::vector<unsigned>& out, F& f)
{
    if (rest == 0)
        return f(static_cast<const std::vector<unsigned>&>(out));
    // The next local taken is caps[m]: the smaller one first, and of it the
    // more threads first, which is the lexicographic order of the lists.
    for (std::size_t m = from; m < caps.size() && room[m] >= rest; ++m) {
        const std::size_t most = caps[m].cap < rest ? caps[m].cap : rest;
        for (std::size_t c = most; c >= 1; --c) {
            out.insert(out.end(), c, caps[m].local);
            const bool go_on = extend(caps, room, m + 1, rest - c, out, f);
            out.resize(out.size() - c);
            if (!go_on)
                return false;
        }
    }
    return true;
}

} // namespace combination_detail

// Calls f(threads) with every distinct sub-multiset of `size` threads of
// `caps`, as an ascending vector, in lexicographic order, until f returns
// false; returns whether it ran to the end. Size 0 visits the empty one.
template <class F> bool for_each_sub_multiset(const std::vector<local_cap_t>& caps, std::size_t size, F f)
{
    std::vector<std::size_t> room(caps.size() + 1, 0);
    for (std::size_t j = caps.size(); j-- > 0;)
        room[j] = room[j + 1] + caps[j].cap;
    if (room[0] < size)
        return true;
    std::vector<unsigned> out;
    out.reserve(size);
    return combination_detail::extend(caps, room, 0, size, out, f);
}

/*
 * Scans the markings in insertion order, comparing in full where the bit test passes: places 3 and
 * 67 share bit 3.
 */
#include "netcert/marking_set.h"

std::uint64_t marking_set::bits(const marking_t& m)
{
    std::uint64_t out = 0;
    for (std::size_t p = 0; p < m.size(); ++p)
        if (m[p] != 0)
            out |= std::uint64_t{1} << (p % 64);
    return out;
}

bool marking_set::below(const marking_t& m) const
{
    const std::uint64_t in_m = bits(m);
    for (const entry_t& e : entries_)
        if ((e.bits & ~in_m) == 0 && marking_below(e.m, m))
            return true;
    return false;
}

/*
 * Treats sorted vectors as multisets by means of the standard binary searches, so unsorted input
 * would give wrong results.
 */
#include "evidence/locals.h"

#include <algorithm>

bool locals_within(const std::vector<unsigned>& a, const std::vector<unsigned>& b)
{
    return a.size() <= b.size() && std::includes(b.begin(), b.end(), a.begin(), a.end());
}

std::uint64_t locals_signature(const std::vector<unsigned>& v)
{
    std::uint64_t sig = 0;
    // Locals 1 and 65 share bit 1, so equal signatures prove nothing.
    for (unsigned l : v)
        sig |= std::uint64_t{1} << (l % 64);
    return sig;
}

std::size_t locals_count(const std::vector<unsigned>& v, unsigned x)
{
    const auto range = std::equal_range(v.begin(), v.end(), x);
    return static_cast<std::size_t>(range.second - range.first);
}

std::vector<unsigned> locals_moved(std::vector<unsigned> v, unsigned from, unsigned to, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        // Needs a thread left in `from`; otherwise lower_bound would point at another local or the
        // end.
        v.erase(std::lower_bound(v.begin(), v.end(), from));
        v.insert(std::upper_bound(v.begin(), v.end(), to), to);
    }
    return v;
}

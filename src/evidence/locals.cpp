/*
 * Compares, fingerprints and moves thread counts per local; in a signature, locals 64 apart, such
 * as 3 and 67, share one bit.
 */
#include "evidence/locals.h"

bool locals_within(const thread_counts& a, const thread_counts& b)
{
    return threads_within(a, b);
}

std::uint64_t locals_signature(const thread_counts& v)
{
    std::uint64_t sig = 0;
    for (const thread_count_t& e : v)
        sig |= std::uint64_t{1} << (e.local % 64);
    return sig;
}

thread_counts locals_moved(thread_counts v, unsigned from, unsigned to, std::uint64_t n)
{
    v.remove(from, n);
    v.add(to, n);
    return v;
}

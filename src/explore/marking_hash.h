// The hash of a marking: the sum over its places of one mixed value per
// place and count, 0 for an empty place. It depends on the counts alone,
// never on how they are packed, so that fields can widen without hashing
// anything again, and a firing changes it in one step per touched place.
#pragma once

#include "explore/explore_net.h"

#include <cstdint>

inline std::uint64_t place_hash(unsigned p, tokens_t v)
{
    if (v == 0)
        return 0;
    std::uint64_t h = v * 0xd6e8feb86659fd93ULL + (std::uint64_t(p) + 1) * 0x9e3779b97f4a7c15ULL;
    h = (h ^ (h >> 32)) * 0xd6e8feb86659fd93ULL;
    h = (h ^ (h >> 32)) * 0xd6e8feb86659fd93ULL;
    return h ^ (h >> 32);
}

inline std::uint64_t marking_hash(const tokens_t* m, unsigned places)
{
    std::uint64_t h = 0;
    for (unsigned p = 0; p < places; ++p)
        h += place_hash(p, m[p]);
    return h;
}

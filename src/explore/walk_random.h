// The walks' generator: xoshiro256** seeded through splitmix64, with an
// exactly uniform draw below a bound (multiply and reject), so that a seed
// gives the same draws with any compiler and standard library.
//
// Invariant: the state is never all zero (splitmix64 seeding).
#pragma once

#include <cstdint>

struct walk_random_t {
    std::uint64_t s[4];

    explicit walk_random_t(std::uint64_t seed)
    {
        for (std::uint64_t& x : s) {
            seed += 0x9e3779b97f4a7c15ULL;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
            x = z ^ (z >> 31);
        }
    }

    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    std::uint64_t next()
    {
        const std::uint64_t result = rotl(s[1] * 5, 7) * 9;
        const std::uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = rotl(s[3], 45);
        return result;
    }

    // Uniform in [0, bound); bound >= 1.
    std::uint64_t below(std::uint64_t bound)
    {
        const std::uint64_t threshold = (0 - bound) % bound; // 2^64 mod bound
        for (;;) {
            const unsigned __int128 m = static_cast<unsigned __int128>(next()) * bound;
            if (static_cast<std::uint64_t>(m) >= threshold)
                return static_cast<std::uint64_t>(m >> 64);
        }
    }
};

// Content hashing shared by states, combination nodes and support vectors:
// every hash starts from a seed (a shared state or an element count) plus
// the golden-ratio constant and mixes each element with `hash_step`.
#pragma once

#include <cstdint>

constexpr std::uint64_t hash_golden = 0x9e3779b9ULL;

inline std::uint64_t hash_seed(std::uint64_t seed) { return seed + hash_golden; }

inline std::uint64_t hash_step(std::uint64_t h, std::uint64_t x)
{
    return h ^ ((h << 6) + (h >> 2) + hash_golden + x);
}

// Content hashing shared by states, combination nodes and support vectors:
// every hash starts from a seed (a shared state or an element count) plus
// the golden-ratio constant and mixes each element with `hash_step`.
//
// The threads of a state mix in local by local (`hash_local_count`): a
// local with a few threads mixes its number once per thread, which is the
// hash of the state's ascending list of threads, so that every order that
// follows a hash set of states is that of the list; a local with more than
// `hash_thread_steps` threads mixes its number and its count in one step,
// so that hashing costs at most that many steps per distinct local.
#pragma once

#include <cstdint>

constexpr std::uint64_t hash_golden = 0x9e3779b9ULL;

inline std::uint64_t hash_seed(std::uint64_t seed) { return seed + hash_golden; }

inline std::uint64_t hash_step(std::uint64_t h, std::uint64_t x)
{
    return h ^ ((h << 6) + (h >> 2) + hash_golden + x);
}

// The most threads of one local that are mixed in one by one.
constexpr std::uint64_t hash_thread_steps = 64;

// Mixes `count` threads in `local` into h. Above the limit the element
// mixed is the pair (count, local) in one word, multiplied by an odd
// constant (a bijection) so that the count reaches every bit of it.
inline std::uint64_t hash_local_count(std::uint64_t h, std::uint32_t local, std::uint64_t count)
{
    if (count > hash_thread_steps)
        return hash_step(h, ((count << 32) | local) * 0x9e3779b97f4a7c15ULL);
    for (std::uint64_t i = 0; i < count; ++i)
        h = hash_step(h, local);
    return h;
}

// The locals of a global state as a multiset: a vector sorted ascending, one
// entry per thread. Every function here takes and returns such vectors, so
// the evidence searches keep every state's locals sorted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// True when `a` lies within `b` as multisets.
bool locals_within(const std::vector<unsigned>& a, const std::vector<unsigned>& b);

// The locals `v` holds, as bits modulo 64: when `a` lies within `b`, every
// bit of locals_signature(a) is set in locals_signature(b), so most pairs
// that are not within each other are told apart without comparing them.
std::uint64_t locals_signature(const std::vector<unsigned>& v);

// How many threads of `v` sit in local `x`.
std::size_t locals_count(const std::vector<unsigned>& v, unsigned x);

// `v` with `n` of its threads in `from` moved to `to` (`v` holds at least
// `n` threads in `from`).
std::vector<unsigned> locals_moved(std::vector<unsigned> v, unsigned from, unsigned to, std::size_t n);

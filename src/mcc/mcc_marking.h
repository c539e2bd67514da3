// Markings as the contest's questions are evaluated on: tokens per place,
// indexed like the net's places, and the sum of some places' tokens.
//
// Invariant: a marking has one entry per place of its net; sums are taken
// in 128 bits, so that no sum of 64-bit counts wraps.
#pragma once

#include <cstdint>
#include <vector>

using mcc_marking_t = std::vector<std::uint64_t>;
using mcc_wide_t = unsigned __int128;

// The tokens the places hold together.
inline mcc_wide_t mcc_tokens_of(const std::vector<unsigned>& places, const mcc_marking_t& marking)
{
    mcc_wide_t sum = 0;
    for (unsigned p : places)
        sum += marking[p];
    return sum;
}

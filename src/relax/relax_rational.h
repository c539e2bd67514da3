// Integer weights from a solver's floating-point proposal: a few scalings
// of the proposal rounded to integers, most likely first (small
// denominators). None is trusted; each candidate is checked exactly.
#pragma once

#include <cstdint>
#include <vector>

// Candidates as sparse (place, weight) lists with positive weights; empty
// when the proposal has no positive entry.
std::vector<std::vector<std::pair<unsigned, std::int64_t>>> integer_candidates(const std::vector<double>& y);

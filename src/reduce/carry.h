// Answers found on a reduced net carried back to the original: runs and
// markings (what each carries back, reduce.h states).
#pragma once

#include "reduce/reduction.h"

#include <cstdint>
#include <utility>
#include <vector>

// The run of the original net a run of the reduced one stands for: the
// words of its transitions, one after the other.
std::vector<unsigned> carry_run(const reduction_t& r, const std::vector<unsigned>& reduced_run);

// The values of the original's visible places in a reduced marking (one
// entry per reduced place): (original place, value), ascending by place.
std::vector<std::pair<unsigned, std::int64_t>> visible_values(const reduction_t& r,
                                                              const std::vector<std::int64_t>& reduced_marking);

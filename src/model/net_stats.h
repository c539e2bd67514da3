// The problem summary: the figures of `Net::get_net_stats` and the target,
// printed as one block of labelled lines (labels padded to 32 characters).
#pragma once

#include "model/net.h"

#include <iosfwd>

// Writes the summary of `n` (with its target, which must be set) to `os`;
// nothing is computed when `os` is a silenced channel, and nothing is
// written when the run must stop before the figures are complete.
void print_problem_summary(std::ostream& os, const Net& n);

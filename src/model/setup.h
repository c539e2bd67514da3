// Problem set-up: reads the input file into the global `net`, checks its
// dimensions, takes the target from its state text or from a file naming
// it, and builds the initial state. Every error is a std::logic_error (or
// the reader's or parser's own error) whose text is the user's message; a
// limit or a signal that ends the run while the input is read or set up
// throws run_stopped_t (coordination.h).
//
// Afterwards `net.target` (kept for the rest of the run), `net.target_fw`,
// `net.check_target`, `net.init` and `net.init_local` are set, and the
// target and the initial state lie within the net's ranges.
#pragma once

#include "model/problem_options.h"

void load_problem(const problem_options_t& options);

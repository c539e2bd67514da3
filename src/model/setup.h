// Problem set-up: reads the input file into the global `net`, checks its
// dimensions, takes the target from its state text or from a file naming
// it, and builds the initial state. Every error is a std::logic_error (or
// the reader's or parser's own error) whose text is the user's message.
//
// Afterwards `net.target` (kept for the rest of the run), `net.target_fw`,
// `net.check_target`, `net.init` and `net.init_local` are set, and the
// target and the initial state lie within the net's ranges.
#pragma once

#include <string>

struct problem_options_t {
    std::string input_file;
    std::string target;   // a state text such as "1|0,1,1", or a file whose first word is one
    unsigned i_shared = 0; // initial shared state
    unsigned i_local = 0;  // initial local state
    bool i_single = false; // exactly one thread in i_local instead of arbitrarily many
    std::string format;    // "spec", "tts" or empty: by the extension (.spec is a net)
    bool initial_given = false; // any of i_shared, i_local, i_single was given on the command line
    bool announce = true;       // .spec input: say on standard output that the file was opened
};

void load_problem(const problem_options_t& options);

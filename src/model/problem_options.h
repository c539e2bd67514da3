// What the command line says about the problem: the input file and its
// format, the target and the initial state. Both loaders read it, the .tts
// set-up (setup.h) and the .spec one (spec_input.h); it is plain data,
// checked by them and not here.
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

// kestrel-check --smtlib OUT MODEL WITNESS: writes the obligations of the
// witness (whichever form it has: a run or certificate of a thread
// transition system, or, for a .spec net, a run or certificate in the
// net's terms or a witness of its translation) to OUT ("-": standard
// output) as SMT-LIB 2, without checking it: a solver decides each
// obligation, and a witness that does not hold shows as an obligation
// answered against its expected status. OUT is written by the rules of
// src/io: never onto the model or the witness (links seen through), whole
// under a temporary name renamed into place.
#pragma once

#include <string>

// Returns the exit status: 0 written, 1 a file cannot be read or written or
// does not follow its format, or OUT is one of the inputs, 2 the witness names states or places the
// model does not have.
int smtlib_main(const char* program, const std::string& out_path, const std::string& model_path,
                const std::string& witness_path);

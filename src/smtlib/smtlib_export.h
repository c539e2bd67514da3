// kestrel-check --smtlib OUT MODEL WITNESS: writes the obligations of the
// witness (whichever form it has: a run or certificate of a thread
// transition system, or, for a .spec net, a run or certificate in the
// net's terms or a witness of its translation) to OUT ("-": standard
// output) as SMT-LIB 2, without checking it: a solver decides each
// obligation, and the obligations are exactly what kestrel-check checks, so
// that a witness it rejects shows as an obligation answered against its
// expected status, and one it confirms has every obligation hold. OUT is
// written by the rules of src/io: never onto the model or the witness
// (links seen through), whole under a temporary name renamed into place.
#pragma once

#include "smtlib/smt_writer.h"

#include <string>

// Returns the exit status: 0 written, 1 a file cannot be read or written or
// does not follow its format, or OUT is one of the inputs, or `stop` ended
// the export before it was complete (then nothing is written).
int smtlib_main(const char* program, const std::string& out_path, const std::string& model_path,
                const std::string& witness_path, const smt_stop_t& stop = smt_never_stop);

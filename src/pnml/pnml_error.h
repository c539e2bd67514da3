// The two ways a PNML read ends without a net: a file the reader refuses
// or cannot read, and a read ended by its stop callback.
#pragma once

#include <stdexcept>

// A file the reader refuses, or one that cannot be read; the message names
// the file ("PATH:LINE: what", or "cannot read from input file PATH
// (reason)").
struct pnml_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The read was ended by the `stop` callback ("reading PATH was stopped").
struct pnml_stopped : std::runtime_error {
    using std::runtime_error::runtime_error;
};

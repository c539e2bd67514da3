// What a .spec file adds to the shared net model (petri_net_t): its errors
// and its largest constant. The reader fills the net's places by name and
// its transitions (the file's rules), initial values and target cones by
// index, each keeping the line it starts on, for messages and witnesses.
//
// A rule fires when its guards hold and every place with a negative
// constant c has at least -c tokens; it adds the constants first, then moves
// all tokens of every origin into the place it is an origin of (the origin
// ends empty unless it is itself the place of an update with origins).
// A place keeps its own tokens whether or not its update names it, so
// "x' = 0" alone changes nothing.
//
// Invariant after parse_spec: every place index is below places.size(); in
// a rule, no place is updated twice (agreeing statements on one place are
// merged), an update's origins never include its own place, every place is
// an origin of at most one update, and an update without origins that does
// not name its own place has constant 0; every init entry names a different
// place.
#pragma once

#include "petri/petri_net.h"

#include <cstdint>
#include <stdexcept>

// Any fault of a .spec file; the message starts with "line N: " where the
// file has a line to blame.
struct spec_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Largest constant a file may use; every token of a constant becomes a
// thread move of the translated system.
constexpr std::uint32_t spec_max_constant = 1000000;

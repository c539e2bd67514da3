// A Petri net or transfer net as a .spec file states it: places by name, and
// rules, initial values and target cones that refer to places by index and
// keep the line they start on, for messages and for witnesses.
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

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// Any fault of a .spec file; the message starts with "line N: " where the
// file has a line to blame.
struct spec_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "place >= count".
struct spec_atom_t {
    unsigned place = 0;
    std::uint32_t count = 0;
};

// place' = place + sources... + constant
struct spec_update_t {
    unsigned line = 0;
    unsigned place = 0;
    std::vector<unsigned> sources; // the origins, in written order, no repeats
    std::int64_t constant = 0;
};

struct spec_rule_t {
    unsigned line = 0; // the line of its first token
    std::vector<spec_atom_t> guards;
    std::vector<spec_update_t> updates;
};

// "place = count" (exact) or "place >= count" (at_least).
struct spec_init_t {
    unsigned line = 0;
    unsigned place = 0;
    std::uint32_t count = 0;
    bool at_least = false;
};

// One upward-closed set of markings: every atom holds.
struct spec_cone_t {
    unsigned line = 0;
    std::vector<spec_atom_t> atoms;
};

struct spec_net_t {
    std::vector<std::string> places;
    std::vector<spec_rule_t> rules;
    std::vector<spec_init_t> init; // places not listed start with any number of tokens
    std::vector<spec_cone_t> cones; // the target: the union of the cones
};

// Largest constant a file may use; every token of a constant becomes a
// thread move of the translated system.
constexpr std::uint32_t spec_max_constant = 1000000;

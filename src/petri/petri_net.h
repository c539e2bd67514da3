// The one net model of every net input: a Petri net or transfer net with
// places, transitions and initial values, and the target of the question
// asked of it as upward-closed cones. The .spec reader and the PNML reader
// build it; the translation into a thread transition system, the
// relaxation, the evidence and the checkers read it, whatever the file
// format was.
//
// A transition fires when its guards hold and every place with a negative
// constant -c has at least c tokens; it adds the constants first, then
// moves all tokens of every origin into the place it is an origin of (the
// origin ends empty unless it is itself the place of an update with
// origins). A place keeps its own tokens whether or not an update names it.
// A place/transition net's transition with input weights `pre` and output
// weights `post` is the guards `p >= pre(p)` and the constants
// `post(p) - pre(p)`, without origins.
//
// Invariant: every place index is below places.size(); in a transition, no
// place is updated twice, an update's origins never include its own place,
// every place is an origin of at most one update, and guards name distinct
// places; every init entry names a different place; `place_names`, when
// not empty, has one entry per place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// "place >= count".
struct petri_atom_t {
    unsigned place = 0;
    std::uint32_t count = 0;
};

// place' = place + sources... + constant
struct petri_update_t {
    unsigned line = 0;
    unsigned place = 0;
    std::vector<unsigned> sources; // the origins, in written order, no repeats
    std::int64_t constant = 0;
};

struct petri_transition_t {
    unsigned line = 0; // a .spec file: the line of its first token; 0 otherwise
    std::string id;    // a PNML file: its id; empty otherwise
    std::vector<petri_atom_t> guards;
    std::vector<petri_update_t> updates;
};

// "place = count" (exact) or "place >= count" (at_least).
struct petri_init_t {
    unsigned line = 0;
    unsigned place = 0;
    std::uint32_t count = 0;
    bool at_least = false;
};

// One upward-closed set of markings: every atom holds.
struct petri_cone_t {
    unsigned line = 0; // a .spec file: the line it starts on; 0 otherwise
    std::vector<petri_atom_t> atoms;
};

struct petri_net_t {
    std::vector<std::string> places;      // what questions and witnesses name them by (ids)
    std::vector<std::string> place_names; // a PNML file: their names, where it gives them; may be empty
    std::vector<petri_transition_t> transitions;
    std::vector<petri_init_t> init;   // places not listed start with any number of tokens
    std::vector<petri_cone_t> cones;  // the target: the union of the cones
};

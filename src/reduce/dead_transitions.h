// Structurally dead transitions, and the places that stay empty.
//
// Condition: the places that can ever hold a token are at most the least
// set M containing every place with an initial token and, for every
// transition whose input places (pre > 0) all lie in M, its output places.
// A transition with an input place outside M is dead; a place outside M
// stays empty.
//
// Why: by induction along any run from the initial marking, every marked
// place lies in M: initially by definition; a transition that fires has
// all its inputs marked, so in M, and then marks only places that M holds.
// So a transition needing a token outside M never fires and is never
// enabled; removing it changes no reachable marking. A place outside M is
// 0 in every reachable marking, only dead transitions read or write it, so
// once they are gone an invisible one is removed (a visible one is kept,
// empty, for the questions that name it).
//
// Runs: unchanged (a run of the reduced net is one of the original net).
// Visible transitions found dead are never enabled (enabled_as).
// Certificates: the state equation of the original net still has the dead
// transitions; carry_weights raises the weights of the empty places they
// take from to make up for them and fails when that is not enough (the
// step logs their changes and the empty places).
#pragma once

#include "reduce/work_net.h"

// Requires an index; returns how many transitions and places it removed.
unsigned remove_dead_transitions(work_net_t& net);

// The arcs of a PNML net joined to its transitions: an arc from a place to
// a transition is an input, one from a transition to a place an output,
// and the arcs between one place and one transition add up their weights
// (so that a self-loop or read arc pair gives the guard and a constant of
// post - pre). Each transition then gets the guard `p >= pre(p)` for every
// input place and the update `p' = p + (post(p) - pre(p))` for every place
// where that is not 0, both by place index. An arc that names an unknown
// id, or does not join a place and a transition, is refused, and so are
// weights that add up past 32 bits.
#pragma once

#include "pnml/pnml_elements.h"
#include "pnml/pnml_source.h"

void connect_pnml_arcs(pnml_source_t& source, pnml_reading_t& reading);

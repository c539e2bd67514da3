// The places, transitions and arcs of a PNML net, read one element at a
// time into the net being built. Each element may hold only what a P/T
// net's element has (its labels, graphics and tool-specific data, the
// last two ignored); anything else, a label given twice and a typed arc
// are refused. Arcs are kept as written until every place and transition
// is known, as the file may give them in any order.
#pragma once

#include "petri/petri_net.h"
#include "pnml/pnml_ids.h"
#include "pnml/pnml_source.h"

#include <pugixml.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

// An arc as the file gives it: the ids of its ends (views that live as
// long as the input) and its weight.
struct pnml_arc_t {
    pugi::xml_node node;
    std::string_view source;
    std::string_view target;
    std::uint32_t weight = 1;
};

// What the reader has built so far. Invariant: `names` has one entry per
// place of `net` (its id where it has no name); `named` tells whether some
// place has a name.
struct pnml_reading_t {
    petri_net_t net;
    std::vector<std::string> names;
    bool named = false;
    std::vector<pnml_arc_t> arcs;
    pnml_ids_t ids;
};

void read_place(pnml_source_t& source, pugi::xml_node node, pnml_reading_t& reading);
void read_transition(pnml_source_t& source, pugi::xml_node node, pnml_reading_t& reading);
void read_arc(pnml_source_t& source, pugi::xml_node node, pnml_reading_t& reading);

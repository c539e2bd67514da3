// The net of a PNML document: the one <net> under <pnml>, of type ptnet,
// its pages and pages within pages walked in document order (the order of
// its places and transitions in the model), its places, transitions and
// arcs read as pnml_elements reads them. A second net, another net type,
// reference nodes and unknown elements are refused.
#pragma once

#include "pnml/pnml_elements.h"
#include "pnml/pnml_source.h"

#include <pugixml.hpp>

// The PNML grammar's namespace and the type of its P/T nets.
constexpr const char* pnml_namespace = "http://www.pnml.org/version-2009/grammar/pnml";
constexpr const char* pnml_ptnet_type = "http://www.pnml.org/version-2009/grammar/ptnet";

// Reads the net under the document element `root` into `reading` (its arcs
// as written, not yet joined to the transitions).
void read_pnml_net(pnml_source_t& source, pugi::xml_node root, pnml_reading_t& reading);

// The XML of a PNML input, parsed by pugixml with the checks that keep the
// read safe and exact: an empty input, a NUL byte, XML that is not
// well-formed, a DOCTYPE (which could declare entities or name external
// ones: none is ever expanded or opened) and an encoding other than UTF-8
// or ASCII are refused. pugixml parses without expanding references, so
// that every value the reader takes goes through decode_xml_references.
#pragma once

#include "pnml/pnml_source.h"

#include <pugixml.hpp>

#include <string>

// Parses `text` in place into `document` and returns the document element.
// `source.text` and its line table are set to `text`, which must outlive
// the document.
pugi::xml_node parse_pnml_xml(pnml_source_t& source, std::string& text, pugi::xml_document& document);

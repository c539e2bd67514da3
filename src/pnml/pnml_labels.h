// The values a PNML element carries, read exactly: its attributes (an
// attribute given twice, which pugixml accepts, is refused) and its labels
// (<name><text>...</text></name>: the text of the label's <text>, with
// references decoded and anything that is not text in it refused), and
// the numbers of initial markings and arc weights, which must fit the net
// model's 32-bit counts.
#pragma once

#include "pnml/pnml_source.h"

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <string_view>

// The decoded value of the attribute `name` of `node` into `value` (a view
// that lives as long as `source`); false when `node` has none.
bool read_attribute(pnml_source_t& source, pugi::xml_node node, const char* name, std::string_view& value);

// The decoded text of the label `label` (an element such as <name>), the
// text of its <text> child; false when it has no <text> (a label may hold
// graphics alone). A second <text> is refused.
bool read_label_text(const pnml_source_t& source, pugi::xml_node owner, pugi::xml_node label, std::string& value);

// The number in the label `label` of `owner` (an <initialMarking> or an
// <inscription>), which must have a <text>; `what` names it in messages
// ("initial marking", "weight").
std::uint32_t read_count_label(const pnml_source_t& source, pugi::xml_node owner, pugi::xml_node label,
                               const char* what);

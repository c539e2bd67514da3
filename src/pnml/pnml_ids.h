// The ids of a PNML net: every net, page, place, transition and arc id of
// the file, each given once (XML ids are unique in a document), so that an
// arc's source and target name exactly one place or transition. The arcs'
// ids, by far the most, are checked in one sort at the end rather than
// kept in the table the arcs' ends are looked up in.
#pragma once

#include "pnml/pnml_source.h"

#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

enum class pnml_kind_t { net, page, place, transition, arc };

// What an id names: its kind, its index among the places or the
// transitions (0 for the other kinds), and its element.
struct pnml_id_entry_t {
    pnml_kind_t kind = pnml_kind_t::net;
    unsigned index = 0;
    pugi::xml_node node;
};

struct pnml_ids_t {
    // Views of the ids in the input (pnml_source_t keeps them).
    std::unordered_map<std::string_view, pnml_id_entry_t> entries; // every id but the arcs'
    std::vector<std::pair<std::string_view, pugi::xml_node>> arcs;

    // Registers `id` as that of `entry.node`; refuses an id given before.
    void add(const pnml_source_t& source, std::string_view id, const pnml_id_entry_t& entry);

    // Refuses an arc id given twice or given to another element as well.
    void check_arc_ids(pnml_source_t& source);

    // What `id` names; nullptr when no element but an arc has it.
    const pnml_id_entry_t* find(std::string_view id) const;
};

// The decoded id of `node`, empty when it has none; refused when it has
// none (or an empty one) and `required`.
std::string_view read_id(pnml_source_t& source, pugi::xml_node node, bool required);

// "place", "transition", ...: how messages name a kind.
const char* kind_name(pnml_kind_t kind);

/*
 * Finds ids given twice, in two stages. Clashes among the net, pages, places and transitions
 * surface at once in the hash table, while arc ids are gathered in a vector and compared in
 * check_arc_ids, which must therefore run after the last element is read.
 */
#include "pnml/pnml_ids.h"

#include "pnml/pnml_labels.h"

#include <algorithm>

namespace {

// Refuses the second of two elements with the id `id`, the one later in
// the file.
[[noreturn]] void refuse_twice(const pnml_source_t& source, std::string_view id, pnml_kind_t kind_a, pugi::xml_node a,
                               pnml_kind_t kind_b, pugi::xml_node b)
{
    // The sort of the arcs does not keep equal ids in file order, so the pair can arrive either
    // way round. Each kind has to move with its node.
    if (a.offset_debug() > b.offset_debug()) {
        std::swap(a, b);
        std::swap(kind_a, kind_b);
    }
    // A line of 0 is left out of the message.
    const unsigned line = source.line_at(a.offset_debug());
    refuse(source, b,
           element_subject(b) + ": the id \"" + std::string(id) + "\" is already that of the " + kind_name(kind_a) +
               (line ? " on line " + std::to_string(line) : std::string()));
}

} // namespace

void pnml_ids_t::add(const pnml_source_t& source, std::string_view id, const pnml_id_entry_t& entry)
{
    // When the id is already there, emplace changes nothing and `at` is the earlier entry.
    const auto [at, added] = entries.emplace(id, entry);
    if (!added)
        refuse_twice(source, id, at->second.kind, at->second.node, entry.kind, entry.node);
}

void pnml_ids_t::check_arc_ids(pnml_source_t& source)
{
    for (const auto& [id, node] : arcs) {
        source.tick();
        if (const pnml_id_entry_t* other = find(id))
            refuse_twice(source, id, other->kind, other->node, pnml_kind_t::arc, node);
    }
    // Equal ids must be neighbours for adjacent_find; `arcs` loses its file order here.
    std::sort(arcs.begin(), arcs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto twice =
        std::adjacent_find(arcs.begin(), arcs.end(), [](const auto& a, const auto& b) { return a.first == b.first; });
    if (twice != arcs.end())
        refuse_twice(source, twice->first, pnml_kind_t::arc, twice->second, pnml_kind_t::arc, (twice + 1)->second);
}

const pnml_id_entry_t* pnml_ids_t::find(std::string_view id) const
{
    const auto at = entries.find(id);
    return at == entries.end() ? nullptr : &at->second;
}

std::string_view read_id(pnml_source_t& source, pugi::xml_node node, bool required)
{
    std::string_view id;
    // The attribute is read first, so that empty() tests the value just filled in.
    if ((!read_attribute(source, node, "id", id) || id.empty()) && required)
        refuse(source, node, "<" + std::string(node.name()) + "> without an id");
    return id;
}

const char* kind_name(pnml_kind_t kind)
{
    switch (kind) {
    case pnml_kind_t::net:
        return "net";
    case pnml_kind_t::page:
        return "page";
    case pnml_kind_t::place:
        return "place";
    case pnml_kind_t::transition:
        return "transition";
    case pnml_kind_t::arc:
        return "arc";
    }
    return "element";
}

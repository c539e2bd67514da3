/*
 * Reads one place, transition or arc element into the net being built. Each reader takes the id,
 * collects the labels it knows while refusing other elements, and only then interprets them and
 * appends the result. Places and transitions are registered under the index they are about to get,
 * so registering and appending must stay in step. Arcs are stored with their ends still as ids,
 * and whether those ids exist is not checked here.
 */
#include "pnml/pnml_elements.h"

#include "pnml/pnml_labels.h"

namespace {

// Graphics and tool-specific data, which the reader ignores wherever they
// are.
bool is_ignored(pugi::xml_node node)
{
    return is_named(node, "graphics") || is_named(node, "toolspecific");
}

// Keeps `child` as the one label of its name in `owner`.
void take_label(const pnml_source_t& source, pugi::xml_node owner, pugi::xml_node child, pugi::xml_node& label)
{
    // `label` is the caller's handle, null until the first element of that name is taken.
    if (label)
        refuse(source, child, element_subject(owner) + ": a second <" + child.name() + ">");
    label = child;
}

// Refuses an arc type other than "normal", whether an attribute (type="...")
// or an element (<type value="..."/> or <type><text>...</text></type>).
void check_arc_type(const pnml_source_t& source, pugi::xml_node arc, pugi::xml_node at, std::string_view type)
{
    // The comparison is exact, without trimming or case folding, so "Normal" is refused too.
    if (type != "normal")
        refuse(source, at,
               element_subject(arc) + ": an arc of type \"" + std::string(type) +
                   "\" (only plain arcs are read: no inhibitor, reset or read arcs)");
}

void check_type_element(pnml_source_t& source, pugi::xml_node arc, pugi::xml_node type)
{
    // `value` may end up as a view of `text`, so `text` has to live until check_arc_type has
    // returned.
    std::string_view value;
    std::string text;
    // The attribute wins, and the text is read only when there is no attribute. An empty
    // attribute, or neither form, reaches the refusal below; an empty text takes the first branch
    // and is refused by check_arc_type as the type "".
    if (!read_attribute(source, type, "value", value) && read_label_text(source, arc, type, text))
        value = text;
    else if (value.empty())
        refuse(source, type, element_subject(arc) + ": a <type> without a value");
    check_arc_type(source, arc, type, value);
}

} // namespace

void read_place(pnml_source_t& source, pugi::xml_node node, pnml_reading_t& reading)
{
    const std::string_view id = read_id(source, node, true);
    pugi::xml_node name, marking;
    for (const pugi::xml_node child : node.children()) {
        // Only child elements are looked at, so comments or character data directly inside the
        // element are passed over.
        if (child.type() != pugi::node_element || is_ignored(child))
            continue;
        if (is_named(child, "name"))
            take_label(source, node, child, name);
        else if (is_named(child, "initialMarking"))
            take_label(source, node, child, marking);
        else
            refuse_unknown(source, node, child);
    }
    petri_net_t& net = reading.net;
    // The size before the append is the new place's index. `names`, `init` and `places` each grow
    // by one below, which keeps that index valid for all three.
    const unsigned index = static_cast<unsigned>(net.places.size());
    reading.ids.add(source, id, {pnml_kind_t::place, index, node});
    // Without a marking the place starts with exactly 0 tokens. The init entry is still needed,
    // since a place that is not listed would start with any number.
    const std::uint32_t count = marking ? read_count_label(source, node, marking, "initial marking") : 0;
    std::string text;
    // A name label without a text counts as no name, and the id stands in. An empty text does
    // count as a name and is kept as the empty string.
    const bool has_name = name && read_label_text(source, node, name, text);
    reading.named = reading.named || has_name;
    reading.names.push_back(has_name ? std::move(text) : std::string(id));
    net.init.push_back({0, index, count, false});
    net.places.emplace_back(id);
}

void read_transition(pnml_source_t& source, pugi::xml_node node, pnml_reading_t& reading)
{
    const std::string_view id = read_id(source, node, true);
    pugi::xml_node name;
    for (const pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element || is_ignored(child))
            continue;
        // The name is only checked for being given once; its text is not read, and the net keeps
        // the id alone.
        if (is_named(child, "name"))
            take_label(source, node, child, name);
        else
            refuse_unknown(source, node, child);
    }
    const unsigned index = static_cast<unsigned>(reading.net.transitions.size());
    reading.ids.add(source, id, {pnml_kind_t::transition, index, node});
    petri_transition_t transition;
    transition.id = id;
    reading.net.transitions.push_back(std::move(transition));
}

void read_arc(pnml_source_t& source, pugi::xml_node node, pnml_reading_t& reading)
{
    const std::string_view id = read_id(source, node, true);
    pnml_arc_t arc;
    arc.node = node;
    std::string_view type;
    // The type may come as an attribute, as a child element or as both; each one present must be
    // "normal".
    if (read_attribute(source, node, "type", type))
        check_arc_type(source, node, node, type);
    pugi::xml_node name, inscription, type_element;
    for (const pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element || is_ignored(child))
            continue;
        if (is_named(child, "inscription"))
            take_label(source, node, child, inscription);
        else if (is_named(child, "name"))
            take_label(source, node, child, name);
        else if (is_named(child, "type"))
            take_label(source, node, child, type_element);
        else
            refuse_unknown(source, node, child);
    }
    if (type_element)
        check_type_element(source, node, type_element);
    // An empty source or target passes here and is refused in connect_pnml_arcs, because the
    // readers register no empty id.
    if (!read_attribute(source, node, "source", arc.source))
        refuse(source, node, element_subject(node) + ": no source attribute");
    if (!read_attribute(source, node, "target", arc.target))
        refuse(source, node, element_subject(node) + ": no target attribute");
    // Without an inscription the weight stays at the 1 it was initialized with.
    if (inscription)
        arc.weight = read_count_label(source, node, inscription, "weight");
    // Only an inscription can have set the weight to 0, so `inscription` is not null when the
    // refusal points at it.
    if (arc.weight == 0)
        refuse(source, inscription, element_subject(node) + ": weight 0 (an arc's weight is at least 1)");
    // The arc's id goes into the separate list, so a clash shows up only when check_arc_ids runs.
    reading.ids.arcs.emplace_back(id, node);
    reading.arcs.push_back(arc);
}

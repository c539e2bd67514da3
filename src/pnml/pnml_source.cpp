/*
 * Turns positions in the input into line numbers and builds the refusal messages from them. Line
 * feeds are marked once, before the parse overwrites the text, and a line number is counted from
 * those marks only when asked for. The refusal functions throw, so control never comes back from
 * them.
 */
#include "pnml/pnml_source.h"

#include "pnml/pnml_error.h"

#include <algorithm>
#include <cstring>

void pnml_source_t::index_lines()
{
    newlines.assign(text.size(), false);
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
        newlines[at] = true;
}

unsigned pnml_source_t::line_at(std::ptrdiff_t offset) const
{
    if (offset < 0)
        return 0;
    const std::size_t end = std::min(newlines.size(), static_cast<std::size_t>(offset));
    return 1 + static_cast<unsigned>(
                   std::count(newlines.begin(), newlines.begin() + static_cast<std::ptrdiff_t>(end), true));
}

std::string pnml_source_t::where(pugi::xml_node node) const
{
    const unsigned line = node ? line_at(node.offset_debug()) : 0;
    return line ? name + ":" + std::to_string(line) + ": " : name + ": ";
}

void pnml_source_t::ask_stop()
{
    // Reset before asking, so that a direct call also starts a new count of 4096 for tick.
    since_stop_asked = 0;
    if (stop && stop())
        throw pnml_stopped("reading " + name + " was stopped");
}

void refuse(const pnml_source_t& source, pugi::xml_node node, const std::string& what)
{
    throw pnml_error(source.where(node) + what);
}

void refuse_at(const pnml_source_t& source, std::ptrdiff_t offset, const std::string& what)
{
    const unsigned line = source.line_at(offset);
    throw pnml_error(source.name + (line ? ":" + std::to_string(line) : std::string()) + ": " + what);
}

void refuse_unknown(const pnml_source_t& source, pugi::xml_node owner, pugi::xml_node child)
{
    refuse(source, child, element_subject(owner) + ": unknown element <" + child.name() + "> (not part of a P/T net)");
}

bool is_named(pugi::xml_node node, const char* name)
{
    return std::strcmp(node.name(), name) == 0;
}

std::string element_subject(pugi::xml_node node)
{
    const pugi::xml_attribute id = node.attribute("id");
    std::string name = node.name();
    if (name == "referencePlace")
        name = "reference place";
    else if (name == "referenceTransition")
        name = "reference transition";
    // An empty id counts as none, and the tag is then shown as written, such as <referencePlace>.
    if (!id || !*id.value())
        return "<" + std::string(node.name()) + ">";
    return name + " \"" + id.value() + "\"";
}

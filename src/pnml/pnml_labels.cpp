/*
 * Turns the raw strings of the parsed XML tree into decoded values: attributes as views, label
 * texts as strings, counts as 32-bit numbers. References are decoded here, and each helper refuses
 * bad input itself instead of reporting it, so a false return means only that the value is absent.
 * A count passes through read_label_text and text_content before it is parsed as a number.
 */
#include "pnml/pnml_labels.h"

#include "pnml/xml_text.h"

#include <cstring>

namespace {

// `raw` decoded into `value`, refused (for the element `owner`) when it
// holds an unknown reference.
void decode(const pnml_source_t& source, pugi::xml_node owner, const char* raw, std::string& value)
{
    // Without an "&" there is no reference to decode, and the raw text is the value.
    if (!std::strchr(raw, '&')) {
        value = raw;
        return;
    }
    std::string bad;
    if (!decode_xml_references(raw, value, bad))
        refuse(source, owner,
               element_subject(owner) + ": \"" + bad +
                   "\" is no reference XML knows (an undeclared entity or a stray \"&\")");
}

// The text inside a <text> element: its character data and CDATA sections
// in order (comments between them are dropped by the parse; the character
// data before the first child is the element's value).
std::string text_content(const pnml_source_t& source, pugi::xml_node owner, pugi::xml_node text)
{
    std::string all, part;
    decode(source, owner, text.value(), all);
    for (const pugi::xml_node piece : text.children()) {
        if (piece.type() == pugi::node_pcdata) {
            decode(source, owner, piece.value(), part);
            all += part;
        } else if (piece.type() == pugi::node_cdata) {
            // In a CDATA section "&amp;" stands for those five characters, so the piece is added
            // without decoding.
            all += piece.value();
        } else if (piece.type() == pugi::node_element) {
            refuse(source, piece,
                   element_subject(owner) + ": an element <" + piece.name() + "> inside the <text> of <" +
                       text.parent().name() + ">");
        }
    }
    return all;
}

// `text` as messages quote it: without the white space around it, and cut
// after 40 bytes.
std::string excerpt(const std::string& text)
{
    const std::string_view trimmed = trim_xml_space(text);
    return trimmed.size() <= 40 ? std::string(trimmed) : std::string(trimmed.substr(0, 40)) + "...";
}

} // namespace

bool read_attribute(pnml_source_t& source, pugi::xml_node node, const char* name, std::string_view& value)
{
    pugi::xml_attribute found;
    for (const pugi::xml_attribute a : node.attributes()) {
        // The loop goes on after a match, because only a look at all attributes shows a second one
        // of the same name.
        if (std::strcmp(a.name(), name) != 0)
            continue;
        if (found)
            refuse(source, node,
                   element_subject(node) + ": not well-formed XML (attribute \"" + name + "\" given twice)");
        found = a;
    }
    if (!found)
        return false;
    // The view points straight at the parsed tree's own string, so nothing is copied.
    if (!std::strchr(found.value(), '&')) {
        value = found.value();
        return true;
    }
    // The decoded string is stored in `source` because the view returned outlives this call. The
    // container must keep its elements in place as it grows, or earlier views would dangle.
    decode(source, node, found.value(), source.decoded.emplace_back());
    value = source.decoded.back();
    return true;
}

bool read_label_text(const pnml_source_t& source, pugi::xml_node owner, pugi::xml_node label, std::string& value)
{
    pugi::xml_node text;
    for (const pugi::xml_node child : label.children("text")) {
        if (text)
            refuse(source, child, element_subject(owner) + ": a second <text> in <" + label.name() + ">");
        text = child;
    }
    // A missing text gives false, while an empty one gives true and an empty string; read_place
    // relies on the difference.
    if (!text)
        return false;
    value = text_content(source, owner, text);
    return true;
}

std::uint32_t read_count_label(const pnml_source_t& source, pugi::xml_node owner, pugi::xml_node label,
                               const char* what)
{
    std::string text;
    if (!read_label_text(source, owner, label, text))
        refuse(source, label, element_subject(owner) + ": <" + label.name() + "> without a <text>");
    std::uint32_t count = 0;
    // Refusing does not return, so the not_a_number case cannot run on into the next one. The
    // too_large case leaves the switch for the refusal below, which is why the function can end
    // without a return.
    switch (parse_count_text(text, count)) {
    case count_text_t::ok:
        return count;
    case count_text_t::not_a_number:
        refuse(source, label, element_subject(owner) + ": " + what + " \"" + excerpt(text) + "\" is not a number");
    case count_text_t::too_large:
        break;
    }
    refuse(source, label,
           element_subject(owner) + ": " + what + " " + excerpt(text) +
               " does not fit in 32 bits (at most 4294967295)");
}

#include "pnml/xml_document.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Refuses an encoding the reader would take for another: UTF-8 and ASCII
// are read as they are, and ISO-8859-1 as long as every byte is ASCII.
void check_encoding(const pnml_source_t& source, pugi::xml_node declaration, const std::string& text)
{
    std::string encoding = declaration.attribute("encoding").value();
    std::transform(encoding.begin(), encoding.end(), encoding.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (encoding.empty() || encoding == "utf-8" || encoding == "us-ascii" || encoding == "ascii")
        return;
    const bool latin1 = encoding == "iso-8859-1" || encoding == "latin1" || encoding == "latin-1";
    const auto high = std::find_if(text.begin(), text.end(), [](unsigned char c) { return c >= 0x80; });
    if (latin1 && high == text.end())
        return;
    if (latin1)
        refuse_at(source, high - text.begin(),
                  "a non-ASCII character in a file declared ISO-8859-1 (only UTF-8 files may have them)");
    refuse(source, declaration,
           "encoding \"" + std::string(declaration.attribute("encoding").value()) +
               "\" is not supported (only UTF-8, US-ASCII and ISO-8859-1)");
}

// The nodes around the document element: a DOCTYPE is refused, and so is a
// second element (which pugixml would accept).
pugi::xml_node document_element(const pnml_source_t& source, const pugi::xml_document& document,
                                const std::string& text)
{
    pugi::xml_node element;
    for (const pugi::xml_node node : document.children()) {
        if (node.type() == pugi::node_doctype)
            refuse(source, node,
                   "a DOCTYPE declaration is refused (PNML has none; entity declarations and external "
                   "references are never read)");
        if (node.type() == pugi::node_declaration)
            check_encoding(source, node, text);
        if (node.type() != pugi::node_element)
            continue;
        if (element)
            refuse(source, node, "not well-formed XML (a second document element <" + std::string(node.name()) + ">)");
        element = node;
    }
    return element;
}

} // namespace

pugi::xml_node parse_pnml_xml(pnml_source_t& source, std::string& text, pugi::xml_document& document)
{
    source.text = text;
    source.index_lines();
    if (text.empty())
        refuse_at(source, -1, "the file is empty");
    if (const void* nul = std::memchr(text.data(), '\0', text.size()))
        refuse_at(source, static_cast<const char*>(nul) - text.data(),
                  "a NUL byte (a PNML file is UTF-8 text; UTF-16 and UTF-32 files are not supported)");
    source.ask_stop();
    // The character data that starts an element is kept as its value (no
    // node of its own): a fifth less memory for a net's many <text>s.
    const unsigned flags = (pugi::parse_default & ~pugi::parse_escapes) | pugi::parse_declaration |
                           pugi::parse_doctype | pugi::parse_embed_pcdata;
    const pugi::xml_parse_result result =
        document.load_buffer_inplace(text.data(), text.size(), flags, pugi::encoding_utf8);
    source.ask_stop();
    if (result.status == pugi::status_no_document_element)
        refuse_at(source, -1, "not a PNML file (no XML element in it)");
    if (!result)
        refuse_at(source, result.offset, std::string("not well-formed XML (") + result.description() + ")");
    return document_element(source, document, text);
}

/*
 * Loads XML text into a pugixml document and refuses some input that the parser alone would
 * accept. The steps are the NUL scan, the parse and the DOCTYPE check, and the first one to fail
 * sets the error and ends the load.
 */
#include "mcc/mcc_xml_document.h"

namespace {

// The DOCTYPE's text (pugixml keeps it from the name on, internal subset
// included), refused when it declares entities or reaches outside.
bool doctype_allowed(const pugi::xml_document& document, std::string& error)
{
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_doctype)
            continue;
        const std::string_view text = node.value();
        // The word is matched anywhere in the DOCTYPE, so a longer name that contains it is
        // refused as well.
        if (text.find("ENTITY") != std::string_view::npos) {
            error = "a DOCTYPE with entity declarations is refused";
            return false;
        }
        if (text.find("SYSTEM") != std::string_view::npos || text.find("PUBLIC") != std::string_view::npos) {
            error = "a DOCTYPE naming an external file is refused";
            return false;
        }
    }
    return true;
}

} // namespace

bool mcc_load_xml(std::string_view text, pugi::xml_document& document, std::string& error)
{
    // Emptied first because the NUL refusal returns before the parser touches the document.
    document.reset();
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        error = "a NUL byte at offset " + std::to_string(nul) + " is refused";
        return false;
    }
    const pugi::xml_parse_result result =
        document.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_doctype);
    if (!result) {
        error = std::string("not well-formed XML at offset ") + std::to_string(result.offset) + ": " +
                result.description();
        document.reset();
        return false;
    }
    if (!doctype_allowed(document, error)) {
        document.reset();
        return false;
    }
    return true;
}

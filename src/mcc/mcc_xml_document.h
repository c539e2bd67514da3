// An XML file of the contest loaded safely into a pugixml document. The
// rules are those of every XML input here: a NUL byte is refused, and so is
// a DOCTYPE that declares entities or names anything outside the file (a
// SYSTEM or PUBLIC identifier); pugixml itself never fetches or expands
// anything, and skips comments and processing instructions.
//
// Invariant: on success the error is empty and the document holds the
// whole file; on failure the document is empty and the error says why.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

// Parses the text into the document, with the refusals above.
bool mcc_load_xml(std::string_view text, pugi::xml_document& document, std::string& error);

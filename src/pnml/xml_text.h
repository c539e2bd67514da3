// Text as the PNML reader takes it from pugixml, which leaves references
// unexpanded (the reader parses without reference expansion, so that an
// unknown entity is refused rather than kept as written): decoding the
// five predefined entities and character references, and reading a
// number of tokens or a weight.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Writes `raw` into `out` with "&lt;", "&gt;", "&amp;", "&apos;", "&quot;",
// "&#N;" and "&#xN;" replaced by their characters (a character reference in
// UTF-8). Returns false when an "&" starts none of these (an undeclared
// entity, or a character that XML does not allow); `bad` then holds that
// reference as written, cut at 24 bytes.
bool decode_xml_references(std::string_view raw, std::string& out, std::string& bad);

enum class count_text_t { ok, not_a_number, too_large };

// Reads a decimal count, with XML white space (space, tab, CR, LF) around
// it allowed: digits only, no sign; too_large above 4294967295.
count_text_t parse_count_text(std::string_view text, std::uint32_t& value);

// `text` without the XML white space around it.
std::string_view trim_xml_space(std::string_view text);

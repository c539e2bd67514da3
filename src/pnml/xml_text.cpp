/*
 * Decodes XML references and reads decimal counts without ever letting a number wrap. The decoder
 * copies plain stretches, cuts out the body between "&" and ";", and tries it first as a
 * predefined entity, then as a character reference. The first body that is neither ends the
 * decoding.
 */
#include "pnml/xml_text.h"

namespace {

// Whether XML 1.0 allows the character `c` in a document.
bool is_xml_char(std::uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Six bits go into each trailing byte, the rest into the lead byte: 0x20AC gives 0xE2 0x82 0xAC.
// The caller has already ruled out surrogates and values above 0x10FFFF.
void append_utf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The character of the reference body `body` ("#65", "#x41"); false when it
// is no character reference to a character XML allows.
bool character_reference(std::string_view body, std::uint32_t& c)
{
    if (body.size() < 2 || body[0] != '#')
        return false;
    const bool hex = body[1] == 'x';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    // Eight digits keep `c` within 32 bits even in hexadecimal (at most 0xFFFFFFFF). Leading zeros
    // count too, so "#x000000041" is refused although its value is 0x41.
    if (digits.empty() || digits.size() > 8)
        return false;
    c = 0;
    for (const char d : digits) {
        unsigned v;
        if (d >= '0' && d <= '9')
            v = static_cast<unsigned>(d - '0');
        else if (hex && d >= 'a' && d <= 'f')
            v = static_cast<unsigned>(d - 'a' + 10);
        else if (hex && d >= 'A' && d <= 'F')
            v = static_cast<unsigned>(d - 'A' + 10);
        else
            return false;
        // For "#x41" this gives 4, then 4 * 16 + 1 = 65.
        c = c * (hex ? 16 : 10) + v;
    }
    return is_xml_char(c);
}

// The character of the predefined entity `body` ("lt", "amp", ...), or 0.
char predefined_entity(std::string_view body)
{
    if (body == "lt")
        return '<';
    if (body == "gt")
        return '>';
    if (body == "amp")
        return '&';
    if (body == "apos")
        return '\'';
    if (body == "quot")
        return '"';
    // 0 can stand for "none" because no predefined entity yields a NUL.
    return 0;
}

} // namespace

bool decode_xml_references(std::string_view raw, std::string& out, std::string& bad)
{
    out.clear();
    std::size_t at = 0;
    while (at < raw.size()) {
        const std::size_t amp = raw.find('&', at);
        out.append(raw.substr(at, amp == std::string_view::npos ? std::string_view::npos : amp - at));
        if (amp == std::string_view::npos)
            break;
        const std::size_t semicolon = raw.find(';', amp);
        // Without a semicolon the body is empty, matches neither kind of reference and ends in the
        // refusal below, so `semicolon + 1` is only computed from a real position.
        const std::string_view body =
            semicolon == std::string_view::npos ? std::string_view() : raw.substr(amp + 1, semicolon - amp - 1);
        std::uint32_t c = 0;
        if (const char p = predefined_entity(body)) {
            out += p;
        } else if (character_reference(body, c)) {
            append_utf8(out, c);
        } else {
            bad = std::string(raw.substr(amp, semicolon == std::string_view::npos ? 24 : semicolon - amp + 1));
            if (bad.size() > 24)
                bad.resize(24);
            return false;
        }
        // Going on behind the semicolon means decoded characters are not scanned again: "&amp;lt;"
        // becomes "&lt;", not "<".
        at = semicolon + 1;
    }
    return true;
}

std::string_view trim_xml_space(std::string_view text)
{
    const char* space = " \t\r\n";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// `value` is written only when the answer is ok.
count_text_t parse_count_text(std::string_view text, std::uint32_t& value)
{
    const std::string_view digits = trim_xml_space(text);
    if (digits.empty())
        return count_text_t::not_a_number;
    std::uint64_t v = 0;
    bool large = false;
    for (const char d : digits) {
        if (d < '0' || d > '9')
            return count_text_t::not_a_number;
        v = v * 10 + static_cast<unsigned>(d - '0');
        if (v > UINT32_MAX) {
            large = true;
            // Holding `v` at the limit keeps the next multiplication within 64 bits, while `large`
            // remembers the overflow. The scan goes on to the end so that "99999999999x" is
            // reported as not a number rather than as too large.
            v = UINT32_MAX;
        }
    }
    if (large)
        return count_text_t::too_large;
    value = static_cast<std::uint32_t>(v);
    return count_text_t::ok;
}

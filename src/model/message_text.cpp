#include "model/message_text.h"

std::string printable(std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (const char c : text) {
        // Through unsigned char, bytes from 0x80 up do not compare as negative, so UTF-8 text
        // passes unescaped.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\0')
            out += "\\0";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (u < 0x20 || u == 0x7f)
            out += std::string("\\x") + hex[u >> 4] + hex[u & 15];
        else
            out += c;
    }
    return out;
}

std::string shown(std::string_view text)
{
    constexpr std::size_t limit = 40;
    if (text.size() <= limit)
        return printable(text);
    // The cut comes before the escaping, so the limit counts input bytes: 40 NULs out of 50 print
    // as 80 characters.
    return printable(text.substr(0, limit)) + "... (" + std::to_string(text.size()) + " characters)";
}

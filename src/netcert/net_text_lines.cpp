/*
 * Splits a commented text into words line by line and reads numbers and name/value pairs out of
 * them. next() fills `words` and advances the line count; number(), pairs() and fail() work on
 * that state, so they belong after a next() that returned true.
 */
#include "netcert/net_text_lines.h"

#include <istream>
#include <set>
#include <sstream>
#include <stdexcept>

bool decimal_number(const std::string& word, std::uint64_t max, std::uint64_t& out)
{
    // The largest 64-bit value has 20 digits; leading zeros count towards that length too.
    if (word.empty() || word.size() > 20)
        return false;
    std::uint64_t v = 0;
    for (const char c : word) {
        if (c < '0' || c > '9')
            return false;
        const unsigned d = static_cast<unsigned>(c - '0');
        // Compares before multiplying: with max 255 and v 25, digit 5 gives the limit 25 and
        // passes, digit 6 gives 24 and is refused.
        if (v > (max - d) / 10)
            return false;
        v = v * 10 + d;
    }
    out = v;
    return true;
}

net_text_lines_t::net_text_lines_t(std::istream& in, const stop_fn_t& stop, std::string kind)
    : in_(in), poll_(stop), kind_(std::move(kind))
{
}

bool net_text_lines_t::next()
{
    std::string raw;
    while (std::getline(in_, raw)) {
        ++line_;
        poll_.tick(1 + raw.size() / 64);
        raw = raw.substr(0, raw.find('#'));
        std::istringstream split(raw);
        words.clear();
        for (std::string w; split >> w;)
            words.push_back(w);
        if (!words.empty())
            return true;
    }
    // No words of an earlier line remain once the text has ended.
    words.clear();
    return false;
}

void net_text_lines_t::fail(const std::string& what) const
{
    throw std::runtime_error(kind_ + " line " + std::to_string(line_) + ": " + what);
}

// The index is not checked, so the caller first makes sure that words[i] exists.
std::uint64_t net_text_lines_t::number(std::size_t i, std::uint64_t max, const char* what) const
{
    std::uint64_t v = 0;
    if (!decimal_number(words[i], max, v))
        fail(std::string("invalid ") + what + " \"" + words[i] + "\"");
    return v;
}

std::vector<std::pair<std::string, std::uint64_t>> net_text_lines_t::pairs(char sep, std::uint64_t max,
                                                                           const char* noun) const
{
    std::vector<std::pair<std::string, std::uint64_t>> out;
    std::set<std::string> names;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        const std::size_t at = w.find(sep);
        std::uint64_t v = 0;
        // The split is at the first separator, so with '=' the word "a=2=3" leaves "2=3", which is
        // no number.
        if (at == std::string::npos || at == 0 || !decimal_number(w.substr(at + 1), max, v) || v == 0)
            fail(std::string("expected \"place") + sep + noun + "\" with a positive " + noun + ", found \"" + w + "\"");
        if (!names.insert(w.substr(0, at)).second)
            fail("place \"" + w.substr(0, at) + "\" given twice");
        out.emplace_back(w.substr(0, at), v);
    }
    return out;
}

// The line reader of the texts that speak of a net's places: net witnesses
// (check/net_witness.h) and net certificates (netcert/net_certificate.h).
// A line is split into words at whitespace after "#" cuts its comment;
// lines without words are skipped; the stop callback is asked per line (a
// line, or 64 characters of a long one, is a unit of work). Every fault
// throws std::runtime_error "<what the text is> line N: <fault>", N the
// line last read.
#pragma once

#include "spec/stop_poll.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

// Decimal digits only (at most 20), within `max`: the value in `out`.
bool decimal_number(const std::string& word, std::uint64_t max, std::uint64_t& out);

class net_text_lines_t
{
public:
    // `kind` names the text in messages ("net witness").
    net_text_lines_t(std::istream& in, const stop_fn_t& stop, std::string kind);

    // The next line with words into `words`; false at the end.
    bool next();
    [[noreturn]] void fail(const std::string& what) const;

    // words[i] as a number within `max`; a fault "invalid <what> ...".
    std::uint64_t number(std::size_t i, std::uint64_t max, const char* what = "number") const;

    // The words after the first as "name<sep>value" pairs, each name once
    // and each value a positive number within `max` (`noun` names it in
    // messages: "place=count").
    std::vector<std::pair<std::string, std::uint64_t>> pairs(char sep, std::uint64_t max, const char* noun) const;

    std::vector<std::string> words;

private:
    std::istream& in_;
    stop_poll_t poll_;
    std::string kind_;
    unsigned line_ = 0;
};

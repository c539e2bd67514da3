// The input being read, as messages and the stop callback need it: its
// name (the file's path), where its lines end, the count of elements seen
// since the stop callback was last asked, and the values whose references
// had to be decoded (the others are read in pugixml's buffer), so that a
// view of any value lives as long as the input. The line ends are taken
// before pugixml parses the text in place (it writes over some of them).
// Every refusal of the reader goes through `refuse`, so that each message
// has the form "NAME:LINE: what" (or "NAME: what" where no line applies).
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct pnml_source_t {
    std::string name;
    std::string_view text;      // the bytes pugixml parses (its offsets count in them)
    std::vector<bool> newlines; // newlines[i]: text[i] was a line feed before the parse
    std::function<bool()> stop;
    unsigned since_stop_asked = 0;
    std::deque<std::string> decoded;

    // Takes the line ends of `text`.
    void index_lines();

    // The line (from 1) of the byte at `offset`; 0 for a negative offset.
    unsigned line_at(std::ptrdiff_t offset) const;

    // "NAME:LINE: " for the element `node` (where pugixml knows its offset),
    // else "NAME: ".
    std::string where(pugi::xml_node node) const;

    // Counts one element; every 4096th asks `stop`, and ends the read with
    // pnml_stopped when it answers true.
    void tick()
    {
        if (++since_stop_asked >= 4096)
            ask_stop();
    }
    void ask_stop();
};

// Throws the pnml_error "NAME:LINE: what" for the element `node`.
[[noreturn]] void refuse(const pnml_source_t& source, pugi::xml_node node, const std::string& what);

// Throws the pnml_error "NAME:LINE: what" for the byte at `offset`.
[[noreturn]] void refuse_at(const pnml_source_t& source, std::ptrdiff_t offset, const std::string& what);

// Throws the pnml_error for an element `child` of `owner` that a P/T net
// does not have there.
[[noreturn]] void refuse_unknown(const pnml_source_t& source, pugi::xml_node owner, pugi::xml_node child);

// Whether `node`'s name is `name` (PNML's element names, without a prefix).
bool is_named(pugi::xml_node node, const char* name);

// How messages name an element: `place "p1"`, or `<place>` when it has no
// id.
std::string element_subject(pugi::xml_node node);

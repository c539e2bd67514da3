// Texts from the input as messages show them: control characters escaped
// (a NUL would end the message, a carriage return or tab move the cursor)
// and anything longer than a readable length cut, with its length, so that
// a huge token or line still gives a message of one short line.
#pragma once

#include <string>
#include <string_view>

// Control characters written as escapes: \0, \r, \t, \xNN.
std::string printable(std::string_view text);

// `printable`, cut after 40 characters: "abc... (100000 characters)".
std::string shown(std::string_view text);

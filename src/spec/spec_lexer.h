// Tokens of a .spec file, produced one at a time so that the parser can stop
// at the "invariants" section without reading it. "#" starts a comment that
// runs to the end of its line.
//
// Invariant: `line` of a token is the 1-based line its first character is on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class spec_tok_t {
    name,     // [A-Za-z_][A-Za-z0-9_]*, keywords included
    number,   // decimal digits
    ge,       // >=
    le,       // <=
    gt,       // >
    lt,       // <
    eq,       // =
    arrow,    // ->
    prime,    // '
    plus,     // +
    minus,    // -
    comma,    // ,
    semicolon,// ;
    other,    // any other character (brackets of intervals included)
    end       // end of the text
};

struct spec_token_t {
    spec_tok_t kind = spec_tok_t::end;
    std::string_view text;
    unsigned line = 1;
};

class spec_lexer
{
public:
    explicit spec_lexer(std::string_view text) : text_(text) {}
    spec_token_t next();

private:
    void skip_blanks_and_comments();
    std::string_view text_;
    std::size_t pos_ = 0;
    unsigned line_ = 1;
};

// The token as a message shows it: quoted text, or "the end of the file".
std::string token_text(const spec_token_t& t);

// A text as messages show it: at most 40 characters, a longer one cut and
// followed by its length ("abc... (100000 characters)").
std::string shown_text(std::string_view text);

/*
 * Cuts the text into tokens on demand: each call skips blanks and comments, looks at one character
 * and the one after it, and moves the position past the token it returns. A token's text is a view
 * into the input, so the input must outlive it. The two message helpers at the end turn tokens and
 * long texts into something short enough to print.
 */
#include "spec/spec_lexer.h"

namespace {

bool is_name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_char(char c) { return is_name_start(c) || is_digit(c); }

} // namespace

void spec_lexer::skip_blanks_and_comments()
{
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (c == '\n') {
            ++line_;
            ++pos_;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f') {
            ++pos_;
        } else if (c == '#') {
            // Stops before the newline, so that the branch above counts it and line numbers stay
            // right after a comment.
            while (pos_ < text_.size() && text_[pos_] != '\n')
                ++pos_;
        } else {
            return;
        }
    }
}

spec_token_t spec_lexer::next()
{
    skip_blanks_and_comments();
    spec_token_t t;
    t.line = line_;
    // A default token is the end token, so calls past the end keep returning it.
    if (pos_ >= text_.size())
        return t;
    const std::size_t start = pos_;
    const char c = text_[pos_];
    // At the last character d is '\0', which completes no two-character token: a final "-" is a
    // minus, not an arrow.
    const char d = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
    std::size_t len = 1;
    if (is_name_start(c)) {
        t.kind = spec_tok_t::name;
        while (start + len < text_.size() && is_name_char(text_[start + len]))
            ++len;
    } else if (is_digit(c)) {
        t.kind = spec_tok_t::number;
        while (start + len < text_.size() && is_digit(text_[start + len]))
            ++len;
    } else if (c == '>' && d == '=') {
        t.kind = spec_tok_t::ge, len = 2;
    } else if (c == '<' && d == '=') {
        t.kind = spec_tok_t::le, len = 2;
    } else if (c == '-' && d == '>') {
        t.kind = spec_tok_t::arrow, len = 2;
    } else {
        switch (c) {
        case '>': t.kind = spec_tok_t::gt; break;
        case '<': t.kind = spec_tok_t::lt; break;
        case '=': t.kind = spec_tok_t::eq; break;
        case '\'': t.kind = spec_tok_t::prime; break;
        case '+': t.kind = spec_tok_t::plus; break;
        case '-': t.kind = spec_tok_t::minus; break;
        case ',': t.kind = spec_tok_t::comma; break;
        case ';': t.kind = spec_tok_t::semicolon; break;
        default: t.kind = spec_tok_t::other; break;
        }
    }
    pos_ = start + len;
    t.text = text_.substr(start, len);
    return t;
}

std::string token_text(const spec_token_t& t)
{
    if (t.kind == spec_tok_t::end)
        return "the end of the file";
    // Unsigned, since a plain char may be negative: byte 0xC3 is reported as 195, not -61.
    const unsigned char c = static_cast<unsigned char>(t.text.empty() ? '\0' : t.text[0]);
    if (t.kind == spec_tok_t::other && (c < 0x20 || c >= 0x7f))
        return "a byte of value " + std::to_string(c);
    return "\"" + shown_text(t.text) + "\"";
}

std::string shown_text(std::string_view text)
{
    constexpr std::size_t shown = 40;
    if (text.size() <= shown)
        return std::string(text);
    return std::string(text.substr(0, shown)) + "... (" + std::to_string(text.size()) + " characters)";
}

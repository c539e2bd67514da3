/*
 * Reads a thread transition system from text and turns transitions back into text.
 * `parse_tts_text` walks the text line by line, cuts comments, takes the two sizes from the first
 * words and hands what is left of a line to `add_transition`. The sizes must be complete before
 * the first transition, because its states are checked against them. An error in a line is thrown
 * with that line's number, and `read_tts_file` adds the file's name.
 */
#include "check/tts_system.h"

#include "spec/file_text.h"

#include <sstream>
#include <stdexcept>

namespace {

[[noreturn]] void fail_at(unsigned line, const std::string& what)
{
    throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Decimal digits with an optional leading "+", fitting in 32 bits.
bool parse_number(std::string_view word, unsigned& out)
{
    // One sign is dropped: "+7" reads as 7, while "+" and "++7" are refused.
    if (!word.empty() && word.front() == '+')
        word.remove_prefix(1);
    if (word.empty())
        return false;
    unsigned long long v = 0;
    for (char c : word) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
        // Tested after each digit, so `v` is below 2^32 before the next multiplication and cannot
        // overflow, however long the word is.
        if (v > 0xffffffffULL)
            return false;
    }
    out = static_cast<unsigned>(v);
    return true;
}

// Words of a header line: split at any blank.
std::vector<std::string_view> words(std::string_view line, bool spaces_only)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    // With `spaces_only` a tab between two numbers joins them into one token, which `parse_number`
    // then refuses.
    auto sep = [&](char c) { return spaces_only ? c == ' ' : blank(c); };
    while (i < line.size()) {
        while (i < line.size() && sep(line[i]))
            ++i;
        if (i == line.size())
            break;
        std::size_t end = i;
        while (end < line.size() && !sep(line[end]))
            ++end;
        out.push_back(line.substr(i, end - i));
        i = end;
    }
    return out;
}

move_kind_t kind_of(std::string_view sep, unsigned line)
{
    if (sep == "->")
        return move_kind_t::thread;
    if (sep == "~>")
        return move_kind_t::broadcast;
    if (sep == "+>")
        return move_kind_t::spawn;
    fail_at(line, "invalid transition separator \"" + std::string(sep) + "\"");
}

// A transition line: tokens split at spaces only; tokens after the fifth
// are ignored.
void add_transition(tts_system_t& sys, std::string_view text, unsigned line)
{
    const std::vector<std::string_view> tok = words(text, true);
    // Blank lines and lines holding just a comment arrive here without tokens.
    if (tok.empty())
        return;
    if (tok.size() < 5)
        fail_at(line, "a transition needs five tokens");
    tts_transition_t t;
    t.line = line;
    t.kind = kind_of(tok[2], line);
    if (!parse_number(tok[0], t.s1) || !parse_number(tok[1], t.l1) || !parse_number(tok[3], t.s2) ||
        !parse_number(tok[4], t.l2))
        fail_at(line, "invalid number");
    // States count from 0: with S = 2 the shared states 0 and 1 pass and 2 fails.
    if (t.s1 >= sys.S || t.s2 >= sys.S || t.l1 >= sys.L || t.l2 >= sys.L)
        fail_at(line, "thread state out of range");
    sys.transitions.push_back(t);
}

} // namespace

tts_system_t parse_tts_text(std::string_view text, const stop_fn_t& stop)
{
    stop_poll_t poll(stop);
    tts_system_t sys;
    unsigned header[2] = {0, 0};
    // How many of the two sizes have been read; they may stand on different lines, with blank or
    // comment lines between them.
    int found = 0;
    unsigned line_no = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        // The last line may lack its newline; `pos` then ends up past the text and the loop stops.
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++line_no;
        poll.tick();
        line = line.substr(0, line.find('#'));
        if (found < 2) {
            // The two sizes may share a line; what follows them is the first
            // transition.
            std::size_t i = 0;
            while (found < 2) {
                while (i < line.size() && blank(line[i]))
                    ++i;
                if (i == line.size())
                    break;
                std::size_t word_end = i;
                while (word_end < line.size() && !blank(line[word_end]))
                    ++word_end;
                if (!parse_number(line.substr(i, word_end - i), header[found]))
                    fail_at(line_no, "invalid header number");
                ++found;
                i = word_end;
            }
            if (found < 2)
                continue;
            sys.S = header[0];
            sys.L = header[1];
            if (sys.S == 0 || sys.L == 0)
                fail_at(line_no, "no shared or no local states");
            // "2 3 0 1 -> 1 2" leaves " 0 1 -> 1 2", a transition already checked against S = 2
            // and L = 3.
            line = line.substr(i);
        }
        add_transition(sys, line, line_no);
    }
    if (found < 2)
        throw std::runtime_error("missing the numbers of shared and local states");
    return sys;
}

tts_system_t read_tts_file(const std::string& path, const stop_fn_t& stop)
{
    std::string text;
    // An empty reason means that the file was read.
    if (const std::string reason = read_text_file(path, text, stop); !reason.empty())
        throw std::runtime_error("cannot read " + path + " (" + reason + ")");
    try {
        return parse_tts_text(text, stop);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(naming_file(path, e.what()));
    }
}

const char* move_separator(move_kind_t kind)
{
    switch (kind) {
    case move_kind_t::thread:
        return "->";
    case move_kind_t::broadcast:
        return "~>";
    case move_kind_t::spawn:
        return "+>";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

std::string transition_text(const tts_transition_t& t)
{
    return std::to_string(t.s1) + " " + std::to_string(t.l1) + " " + move_separator(t.kind) + " " +
           std::to_string(t.s2) + " " + std::to_string(t.l2);
}

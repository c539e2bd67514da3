// Reader of thread transition system files (.tts) into the global net.
//
// Format: "#" starts a comment that runs to the end of its line; the first
// two whitespace-separated numbers are the shared-state count S and the
// local-state count L; every further non-empty line is one transition
// "s l SEP s' l'" with tokens split at spaces only and SEP one of "->"
// (thread), "~>" (broadcast) or "+>" (spawn). Spawns are compiled into two
// thread transitions through a fresh shared state and a spawn-pool local.
#include "model/net.h"

#include "run/coordination.h"

#include "core/types.h"
#include "model/message_text.h"
#include "model/stdin_input.h"
#include "spec/file_text.h"

#include <boost/lexical_cast.hpp>
#include <cstdint>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <typeinfo>
#include <vector>

namespace {

// Largest state count served: every per-state table stays addressable.
constexpr std::uint64_t max_states = 16777216;

std::string read_whole_file(const std::string& path)
{
    std::string text;
    if (const std::string reason = read_text_file(path, text, run_must_stop); !reason.empty())
        throw std::logic_error(unreadable_file_message(shown_input_name(path), reason));
    std::cout << "Input file " << shown_input_name(path) << " successfully opened" << std::endl;
    return text;
}

// Walks the text line by line (lines end at "\n"), each cut at its first "#".
class line_cursor
{
public:
    explicit line_cursor(std::string_view text) : text_(text) {}

    bool next(std::string_view& line)
    {
        if (pos_ >= text_.size())
            return false;
        ++number_;
        std::size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos)
            end = text_.size();
        line = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        const std::size_t hash = line.find('#');
        if (hash != std::string_view::npos)
            line = line.substr(0, hash);
        return true;
    }

    // The number of the line `next` returned last (1 for the first).
    std::size_t number() const { return number_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t number_ = 0;
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Where a reading error happened: the line number and, when one token is to
// blame, that token.
struct error_place_t {
    std::size_t line = 0;
    std::string_view token;
    bool has_token = false;

    void at(std::string_view t)
    {
        token = t;
        has_token = true;
    }
};

// What is wrong with a token that is no state number.
std::string number_problem(std::string_view token)
{
    if (token.find('\r') != std::string_view::npos)
        return "the file has Windows line endings, CRLF; lines must end with a line feed alone";
    if (token.find('\t') != std::string_view::npos)
        return "tokens are separated by spaces; a tab is not a separator";
    if (token.find('\0') != std::string_view::npos)
        return "it holds a NUL byte";
    if (token.size() > 1 && token[0] == '-' && token.find_first_not_of("0123456789", 1) == std::string_view::npos)
        return "a state is not negative";
    if (!token.empty() && token.find_first_not_of("0123456789") == std::string_view::npos)
        return "a number above 4294967295";
    return "not a number";
}

// " at line N", the offending token and, when it had to be a number, what
// is wrong with it.
std::string place_text(const error_place_t& where, bool number_expected)
{
    std::string text = " at line " + std::to_string(where.line);
    if (!where.has_token)
        return text;
    text += ", token \"" + shown(where.token) + "\"";
    if (number_expected)
        text += " (" + number_problem(where.token) + ")";
    else if (where.token.find('\r') != std::string_view::npos)
        text += " (the file has Windows line endings, CRLF; lines must end with a line feed alone)";
    return text;
}

// What every message about the text of the file at `path` begins with.
std::string parse_error_prefix(const std::string& path)
{
    return "error while parsing input file " + shown_input_name(path) + ": ";
}

std::string too_many(const char* what, const std::string& count)
{
    return std::string("too many ") + what + " (" + count + "; at most " + std::to_string(max_states) + " supported)";
}

// A header count: decimal digits only, at most `max_states`.
unsigned header_number(std::string_view word, const char* what)
{
    for (char c : word)
        if (c < '0' || c > '9') {
            // The first word of a .spec net read as a .tts file.
            const char* hint = word == "vars" ? " (a .spec net? use --format spec or the extension .spec)" : "";
            throw std::logic_error(std::string("invalid header: expected the number of ") + what + ", found \"" +
                                   shown(word) + "\"" + hint);
        }
    std::uint64_t value = 0;
    for (char c : word) {
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > max_states)
            throw std::logic_error(too_many(what, shown(word)));
    }
    return static_cast<unsigned>(value);
}

// What stands where the header should be, when it gives no state space.
std::string describe_header(const std::string& text, int found, std::size_t line, unsigned S, unsigned L)
{
    const std::string at = "the header at line " + std::to_string(line);
    if (text.empty())
        return "the file is empty";
    if (found == 0)
        return "the file has no header, only comments and blank lines";
    if (found == 1)
        return at + " has one number; the number of local states is missing";
    if (S == 0)
        return at + " gives 0 shared states";
    if (L == 0)
        return at + " gives 0 local states";
    return "";
}

// Reads S and L (a missing number counts as 0) and leaves in `rest` what
// follows the second number on its line, which is the first transition line.
// Returns how many numbers it found (0 to 2).
int read_header(line_cursor& lines, unsigned& S, unsigned& L, std::string_view& rest, error_place_t& where)
{
    unsigned* counts[2] = {&S, &L};
    const char* names[2] = {"shared states", "local states"};
    S = L = 0;
    rest = {};
    int found = 0;
    std::string_view line;
    while (found < 2 && lines.next(line)) {
        where.line = lines.number();
        std::size_t i = 0;
        while (found < 2) {
            while (i < line.size() && is_blank(line[i]))
                ++i;
            if (i == line.size())
                break;
            std::size_t end = i;
            while (end < line.size() && !is_blank(line[end]))
                ++end;
            *counts[found] = header_number(line.substr(i, end - i), names[found]);
            ++found;
            i = end;
        }
        if (found == 2)
            rest = line.substr(i);
    }
    return found;
}

// Splits at spaces only, dropping empty tokens; keeps at most `max` tokens.
std::size_t split_at_spaces(std::string_view line, std::string_view* tokens, std::size_t max)
{
    std::size_t n = 0, i = 0;
    while (n < max) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        if (i == line.size())
            break;
        std::size_t end = line.find(' ', i);
        if (end == std::string_view::npos)
            end = line.size();
        tokens[n++] = line.substr(i, end - i);
        i = end;
    }
    return n;
}

// The conversion takes "-1" for 4294967295: a minus sign makes no number.
unsigned to_unsigned(std::string_view token)
{
    if (!token.empty() && token[0] == '-')
        throw boost::bad_lexical_cast();
    return boost::lexical_cast<unsigned>(token.data(), token.size());
}

trans_type separator_type(std::string_view token)
{
    if (token == "->")
        return thread_transition;
    if (token == "~>")
        return broadcast_transition;
    if (token == "+>")
        return spawn_transition;
    throw std::logic_error("invalid transition separator");
}

// The transitions written so far, for the repeated ones: an open-addressing
// table in one array, at most half full. Millions of nodes of a node-based
// set would take most of a second to walk and free when a limit or a
// signal ends the read.
class written_set_t
{
public:
    // Whether `t` is new; it is held from now on.
    bool insert(const Transition& t)
    {
        if (2 * (held_ + 1) > slots_.size())
            grow();
        const key_t k{t.source.shared, t.source.local, t.target.shared, t.target.local,
                      static_cast<std::uint32_t>(t.type) + 1};
        return place(k);
    }

private:
    struct key_t {
        std::uint32_t s1, l1, s2, l2;
        std::uint32_t kind; // the transition type plus one; 0: an empty slot
        bool operator==(const key_t&) const = default;
    };

    static std::uint64_t hash(const key_t& k)
    {
        std::uint64_t h = k.s1;
        h = h * 0x9e3779b97f4a7c15ULL + k.l1;
        h = h * 0x9e3779b97f4a7c15ULL + k.s2;
        h = h * 0x9e3779b97f4a7c15ULL + k.l2;
        h = h * 0x9e3779b97f4a7c15ULL + k.kind;
        return h ^ (h >> 29);
    }

    bool place(const key_t& k)
    {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash(k) & mask;; i = (i + 1) & mask) {
            if (slots_[i].kind == 0) {
                slots_[i] = k;
                ++held_;
                return true;
            }
            if (slots_[i] == k)
                return false;
        }
    }

    void grow()
    {
        std::vector<key_t> old(slots_.empty() ? 1024 : 2 * slots_.size(), key_t{0, 0, 0, 0, 0});
        old.swap(slots_);
        held_ = 0;
        for (const key_t& k : old)
            if (k.kind != 0)
                place(k);
    }

    std::vector<key_t> slots_;
    std::size_t held_ = 0;
};

// A missing token is blamed on the line, not on the last token read.
std::logic_error missing(error_place_t& where, const char* what)
{
    where.has_token = false;
    return std::logic_error(what);
}

// Parses one non-empty transition line into `t`; false for a line without
// tokens. Raises bad casts and logic errors in the order of the tokens, with
// the token being read in `where`.
bool parse_transition(std::string_view line, Transition& t, error_place_t& where)
{
    std::string_view tok[5];
    const std::size_t n = split_at_spaces(line, tok, 5);
    if (n == 0)
        return false;
    where.at(tok[0]);
    t.source.shared = to_unsigned(tok[0]);
    if (n < 2)
        throw missing(where, "source local state missing");
    where.at(tok[1]);
    t.source.local = to_unsigned(tok[1]);
    if (n < 3)
        throw missing(where, "transition separator missing");
    where.at(tok[2]);
    t.type = separator_type(tok[2]);
    if (n < 4)
        throw missing(where, "target shared state missing");
    where.at(tok[3]);
    t.target.shared = to_unsigned(tok[3]);
    if (n < 5)
        throw missing(where, "target local state missing");
    where.at(tok[4]);
    t.target.local = to_unsigned(tok[4]);
    where.has_token = false;
    return true;
}

// The first state of `t` outside the header's ranges, as a token of `line`
// (split as parse_transition splits it); false when all are in range.
bool out_of_range_token(std::string_view line, const Transition& t, unsigned S, unsigned L, error_place_t& where)
{
    std::string_view tok[5];
    split_at_spaces(line, tok, 5);
    const bool bad[5] = {t.source.shared >= S, t.source.local >= L, false, t.target.shared >= S, t.target.local >= L};
    for (int i = 0; i < 5; ++i)
        if (bad[i]) {
            where.at(tok[i]);
            return true;
        }
    return false;
}

// The warning for a transition written a second time.
std::string duplicate_text(const Transition& t)
{
    return warning("multiple occurrences of transition (" + std::to_string(t.source.shared) + " " +
                   std::to_string(t.source.local) + ")" + separator_text(t.type) + "(" +
                   std::to_string(t.target.shared) + " " + std::to_string(t.target.local) + ")");
}

// A spawn adds a pass-through shared state and needs the pool local: both
// must stay within the supported range.
void check_spawn_room()
{
    if (BState::L > max_states)
        throw std::logic_error(too_many("local states", std::to_string(BState::L) + " with the spawn pool"));
    if (BState::S >= max_states)
        throw std::logic_error(
            too_many("shared states", std::to_string(BState::S + 1) + " with the states added for spawn transitions"));
}

// Stores the transitions of the lines from `line` on (the rest of the
// header line comes first) into `model`, S shared and L local states;
// `current` and `where` follow the line being read, for the messages.
void read_transitions(Net& model, line_cursor& lines, std::string_view line, unsigned S, unsigned L,
                      std::string_view& current, error_place_t& where)
{
    written_set_t seen;
    bool have_line = true; // the rest of the header line comes first
    std::uint64_t lines_read = 0;
    for (; have_line; have_line = lines.next(line)) {
        // A time limit or SIGTERM ends a long read too.
        if ((++lines_read & 0xfff) == 0 && execution_state != exec_successful)
            throw run_stopped_t();
        current = line;
        where = error_place_t();
        where.line = lines.number();
        Transition t;
        if (!parse_transition(line, t, where))
            continue;
        if (out_of_range_token(line, t, S, L, where))
            throw std::logic_error("invalid source or target thread state");
        if (!seen.insert(t)) {
            std::cout << duplicate_text(t) << std::endl;
            continue;
        }
        if (t.type != spawn_transition) {
            model.store_transition(t.source, t.target, t.type);
            continue;
        }
        check_spawn_room();
        model.store_spawn(t.source, t.target);
    }
}

} // namespace

void Net::read_net_from_file(const std::string& path)
{
    filename = path;
    has_spawns = false;
    header_note.clear();
    // A file that cannot be read, or is no text, says so itself.
    const std::string text = read_whole_file(path);
    std::string_view current; // the comment-free line being parsed, for messages
    error_place_t where;      // its number and the token being read
    try {
        line_cursor lines(text);
        unsigned S = 0, L = 0;
        std::string_view line;
        const int found = read_header(lines, S, L, line, where);
        header_note = describe_header(text, found, where.line, S, L);
        spawn_local = L;
        BState::S = S;
        BState::L = std::uint64_t(L) + 1; // room for the spawn pool during the pass

        read_transitions(*this, lines, line, S, L, current, where);
        if (!has_spawns)
            BState::L = L;
        OState::S = BState::S;
        OState::L = BState::L;
        index_transitions();
    } catch (const std::bad_alloc&) {
        throw; // a memory-out, not a fault of the input
    } catch (const std::bad_cast&) {
        throw std::logic_error(parse_error_prefix(path) + "cannot read the line \"" + shown(current) + "\"" +
                               place_text(where, true));
    } catch (const std::logic_error& e) {
        throw std::logic_error(parse_error_prefix(path) + e.what() + place_text(where, false));
    } catch (const std::exception& e) {
        throw std::logic_error(parse_error_prefix(path) + e.what() + place_text(where, false));
    }
}

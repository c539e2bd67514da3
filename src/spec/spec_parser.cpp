/*
 * Reads a .spec text into a petri_net_t by recursive descent with one token of lookahead, cur_. A
 * parsing method starts with cur_ on its first token and leaves it on the first token after what
 * it read. The sections have a fixed order, vars first, because later names are resolved through
 * the index that the declarations fill. The first fault throws a spec_error with its line, so no
 * half-read net is returned; the file reader at the end adds the file's name to that message.
 */
#include "spec/spec_parser.h"

#include "spec/file_text.h"
#include "spec/spec_lexer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <unordered_map>

namespace {

// The lexer keeps a view of the text, so the text must outlive the parser. The names stored in
// net_ and index_ are copies.
class spec_parser
{
public:
    // The first token is loaded in the body, once all members are constructed, so that parse finds
    // cur_ filled.
    spec_parser(std::string_view text, const stop_fn_t& stop) : lexer_(text), poll_(stop) { advance(); }

    petri_net_t parse()
    {
        expect_keyword("vars");
        parse_vars();
        expect_keyword("rules");
        while (!at_keyword("init")) {
            // Only "->" or a place name can start a rule. Testing this here makes a missing "init"
            // end in an error at the next keyword or at the end of the text.
            if (cur_.kind != spec_tok_t::arrow && !at_place_name())
                fail(cur_.line, "expected a rule or \"init\", found " + token_text(cur_));
            parse_rule();
        }
        expect_keyword("init");
        parse_init();
        expect_keyword("target");
        parse_target();
        // "invariants" is only looked at, not consumed: whatever follows it is never read.
        if (!at_keyword("invariants") && cur_.kind != spec_tok_t::end)
            fail(cur_.line, "expected \"invariants\" or the end of the file, found " + token_text(cur_));
        // The net is moved out, so a parser serves for one call of parse.
        return std::move(net_);
    }

private:
    [[noreturn]] static void fail(unsigned line, const std::string& message)
    {
        throw spec_error("line " + std::to_string(line) + ": " + message);
    }

    void advance()
    {
        // Counts each token as work, so a requested stop is noticed during a long text too.
        poll_.tick();
        cur_ = lexer_.next();
    }

    static bool is_keyword(std::string_view w)
    {
        // These words are reserved, so no place can bear them. That is what ends the lists of
        // declarations and cones, which have no closing mark.
        return w == "vars" || w == "rules" || w == "init" || w == "target" || w == "invariants";
    }
    bool at_keyword(std::string_view w) const { return cur_.kind == spec_tok_t::name && cur_.text == w; }
    bool at_place_name() const { return cur_.kind == spec_tok_t::name && !is_keyword(cur_.text); }

    void expect_keyword(const char* w)
    {
        if (!at_keyword(w))
            fail(cur_.line, std::string("expected \"") + w + "\", found " + token_text(cur_));
        advance();
    }

    void expect(spec_tok_t kind, const char* what)
    {
        if (cur_.kind != kind)
            fail(cur_.line, std::string("expected ") + what + ", found " + token_text(cur_));
        advance();
    }

    std::uint32_t number()
    {
        if (cur_.kind != spec_tok_t::number)
            fail(cur_.line, "expected a number, found " + token_text(cur_));
        std::uint64_t v = 0;
        for (const char c : cur_.text) {
            v = v * 10 + static_cast<unsigned>(c - '0');
            // Tested after each digit: v is at most 1000000 before the next one, so it never
            // passes 10000009 and cannot overflow, however long the number. Leading zeros are
            // harmless: "007" gives 7.
            if (v > spec_max_constant)
                fail(cur_.line, "constant " + shown_text(cur_.text) + " is too large (at most " +
                                    std::to_string(spec_max_constant) + ")");
        }
        advance();
        return static_cast<std::uint32_t>(v);
    }

    unsigned place()
    {
        if (!at_place_name())
            fail(cur_.line, "expected a place name, found " + token_text(cur_));
        const auto it = index_.find(std::string(cur_.text));
        if (it == index_.end())
            fail(cur_.line, "unknown place \"" + shown_text(cur_.text) + "\" (not declared in vars)");
        advance();
        return it->second;
    }

    // A place's name as messages show it.
    std::string name(unsigned p) const { return shown_text(net_.places[p]); }

    void parse_vars()
    {
        while (at_place_name()) {
            const std::string n(cur_.text);
            // The index is the number of places so far, taken before the push below; index_ and
            // net_.places must grow together.
            if (!index_.emplace(n, static_cast<unsigned>(net_.places.size())).second)
                fail(cur_.line, "place \"" + n + "\" is declared twice");
            net_.places.push_back(n);
            advance();
        }
    }

    // "PLACE >= C"; what coverability cannot express is named as such.
    petri_atom_t atom(const char* where, const char* equality)
    {
        petri_atom_t a;
        // Taken before place() moves on, so that a message about the comparison blames the line
        // the atom starts on, even when the operator stands on the next.
        const unsigned line = cur_.line;
        a.place = place();
        switch (cur_.kind) {
        case spec_tok_t::ge:
            advance();
            a.count = number();
            return a;
        case spec_tok_t::eq:
            fail(line, std::string("\"") + name(a.place) + " = ...\" in " + where +
                           " is " + equality + ", which coverability cannot express (only \"" + name(a.place) +
                           " >= c\")");
        case spec_tok_t::prime:
            fail(line, std::string("update of \"") + name(a.place) + "\" before \"->\" (missing \"->\"?)");
        default:
            // "in" is no keyword and may name a place; it means an interval only here, directly
            // after a place name.
            if (cur_.kind == spec_tok_t::name && cur_.text == "in")
                fail(line, std::string("interval \"") + name(a.place) + " in ...\" in " + where +
                               " is an upper bound, which coverability cannot express (only \"" + name(a.place) +
                               " >= c\")");
            if (cur_.kind == spec_tok_t::le || cur_.kind == spec_tok_t::lt || cur_.kind == spec_tok_t::gt)
                fail(line, std::string("comparison ") + token_text(cur_) + " in " + where +
                               ": only \"" + name(a.place) + " >= c\" is supported");
            fail(line, "expected \">=\" after \"" + name(a.place) + "\", found " + token_text(cur_));
        }
    }

    void parse_rule()
    {
        // For example "x >= 2 -> x' = x - 2, y' = y + 2;" gives the guard x >= 2 and two updates
        // without origins, with constants -2 and 2. Both lists may be empty, so "-> ;" is accepted
        // as a rule that changes nothing.
        petri_transition_t r;
        r.line = cur_.line;
        if (cur_.kind != spec_tok_t::arrow)
            for (;;) {
                if (at_true())
                    advance(); // "true": no condition beyond every place being at least 0
                else
                    r.guards.push_back(atom("a guard", "an equality test (a zero test)"));
                if (cur_.kind != spec_tok_t::comma)
                    break;
                advance();
            }
        expect(spec_tok_t::arrow, "\"->\" after the guards");
        if (cur_.kind != spec_tok_t::semicolon)
            for (;;) {
                add_update(r, update());
                if (cur_.kind != spec_tok_t::comma)
                    break;
                advance();
            }
        expect(spec_tok_t::semicolon, "\",\" or \";\" after an update");
        // Runs after add_update has merged the statements on one place, so an origin that both of
        // them name counts once.
        check_origins(r);
        net_.transitions.push_back(std::move(r));
    }

    // The guard "true", unless a place has that name.
    bool at_true() const { return at_keyword("true") && index_.count("true") == 0; }

    // "PLACE' = TERM (+|-) TERM ...": places are added, constants summed.
    // The updated place keeps its own tokens whether or not it is named, so
    // naming it adds nothing; every other place named is an origin.
    petri_update_t update()
    {
        petri_update_t u;
        u.line = cur_.line;
        u.place = place();
        expect(spec_tok_t::prime, "\"'\" after the updated place");
        expect(spec_tok_t::eq, "\"=\" in the update");
        bool negative = false, own_named = false;
        // The first term takes no sign: "x' = -1" fails in place(), which finds "-" where a name
        // should be. From the second term on, anything but a sign ends the update.
        for (bool first = true;; first = false) {
            if (!first) {
                if (cur_.kind != spec_tok_t::plus && cur_.kind != spec_tok_t::minus)
                    break;
                negative = cur_.kind == spec_tok_t::minus;
                advance();
            }
            if (cur_.kind == spec_tok_t::number) {
                const std::int64_t c = number();
                // Summed with sign in 64 bits: "x' = x + 3 - 5" gives -2.
                u.constant += negative ? -c : c;
                continue;
            }
            const unsigned line = cur_.line;
            const unsigned p = place();
            // The search costs as much as there are origins so far, so it is charged that much
            // work; otherwise one long update could delay a stop.
            poll_.tick(u.sources.size()); // the search for a repeated origin below
            if (negative)
                fail(line, "subtracting place \"" + name(p) + "\" cannot be expressed (only constants may be subtracted)");
            // The updated place is never put among the origins, so its repetition is tracked by
            // own_named instead.
            const bool repeated = p == u.place ? own_named
                                               : std::find(u.sources.begin(), u.sources.end(), p) != u.sources.end();
            if (repeated)
                fail(line, "place \"" + name(p) + "\" is added twice in the update of \"" + name(u.place) + "\"");
            if (p == u.place)
                own_named = true;
            else
                u.sources.push_back(p);
        }
        // Only the final sum is held to the limit, so "x' = x + 1000000 + 1 - 1" passes while "x'
        // = x + 1000000 + 1" is refused.
        if (u.constant > spec_max_constant || u.constant < -static_cast<std::int64_t>(spec_max_constant))
            fail(u.line, "the constant of the update of \"" + name(u.place) + "\" is too large");
        // Since x keeps its tokens, "x' = 5" would add 5 rather than set 5, so it is refused. "x'
        // = y + 5" is accepted: it names an origin, and x gains 5 and all tokens of y.
        if (!own_named && u.sources.empty() && u.constant != 0)
            fail(u.line, "assignment \"" + name(u.place) + "' = " + std::to_string(u.constant) +
                             "\" cannot be expressed (only \"" + name(u.place) + "' = 0\", which changes nothing)");
        return u;
    }

    // A place updated twice in one rule: the two statements must agree (the
    // same constant); the place then gains the origins of both.
    void add_update(petri_transition_t& r, petri_update_t u)
    {
        // Each place occurs at most once in r.updates, so the first match is the only one. "x' = y
        // + 1, x' = z + 1" becomes one update with constant 1 and the origins y and z.
        for (petri_update_t& e : r.updates) {
            if (e.place != u.place)
                continue;
            if (e.constant != u.constant)
                fail(u.line, "place \"" + name(u.place) + "\" is updated twice in one rule with different constants");
            for (const unsigned y : u.sources) {
                poll_.tick(e.sources.size());
                if (std::find(e.sources.begin(), e.sources.end(), y) == e.sources.end())
                    e.sources.push_back(y);
            }
            return;
        }
        r.updates.push_back(std::move(u));
    }

    // Every token goes to at most one place: a place is an origin of at
    // most one update.
    void check_origins(const petri_transition_t& r)
    {
        std::unordered_map<unsigned, unsigned> origin_of; // place -> line
        // Own places are not among the sources, so "x' = y, y' = x" passes as an exchange, while
        // "x' = x + y, z' = z + y" fails on y.
        for (const petri_update_t& u : r.updates)
            for (const unsigned y : u.sources)
                if (!origin_of.emplace(y, u.line).second)
                    fail(u.line, "the tokens of \"" + name(y) + "\" are added to two places in one rule");
    }

    void parse_init()
    {
        std::unordered_map<unsigned, unsigned> seen;
        // An empty init section is allowed; places it does not list get no entry in net_.init.
        if (!at_place_name())
            return;
        for (;;) {
            petri_init_t e;
            e.line = cur_.line;
            e.place = place();
            // Both forms store the same count; at_least alone tells "x >= 3" from "x = 3".
            if (cur_.kind == spec_tok_t::ge)
                e.at_least = true;
            else if (cur_.kind != spec_tok_t::eq)
                fail(cur_.line, "expected \"=\" or \">=\" after \"" + name(e.place) + "\" in init, found " +
                                    token_text(cur_));
            advance();
            e.count = number();
            if (!seen.emplace(e.place, e.line).second)
                fail(e.line, "place \"" + name(e.place) + "\" is given twice in init");
            net_.init.push_back(e);
            if (cur_.kind != spec_tok_t::comma)
                break;
            advance();
        }
        // Catches a forgotten comma here; otherwise the caller would complain about a missing
        // "target" instead.
        if (at_place_name())
            fail(cur_.line, "expected \",\" between initial values, found " + token_text(cur_));
    }

    // Cones follow each other without a separator; atoms of one cone are
    // separated by commas.
    void parse_target()
    {
        while (at_place_name()) {
            petri_cone_t c;
            c.line = cur_.line;
            for (;;) {
                c.atoms.push_back(atom("the target", "a reachability target"));
                // The comma alone decides where a cone ends: "x >= 1, y >= 2 z >= 3" gives one
                // cone over x and y and a second over z.
                if (cur_.kind != spec_tok_t::comma)
                    break;
                advance();
            }
            net_.cones.push_back(std::move(c));
        }
        // A target without cones is an error, so a net that parse returns has at least one.
        if (net_.cones.empty())
            fail(cur_.line, "the target has no cone (expected \"place >= c\", found " + token_text(cur_) + ")");
    }

    spec_lexer lexer_;
    stop_poll_t poll_; // a token read or an origin compared is a unit of work
    spec_token_t cur_;
    petri_net_t net_;
    // From a declared name to its position in net_.places.
    std::unordered_map<std::string, unsigned> index_;
};

} // namespace

petri_net_t parse_spec(std::string_view text, const stop_fn_t& stop) { return spec_parser(text, stop).parse(); }

petri_net_t read_spec_file(const std::string& path, const stop_fn_t& stop)
{
    // Kept outside the try, as the message of a failed read already names the file. The string
    // lives until the function returns, as the parser's view of it requires.
    const std::string text = read_spec_text(path, stop);
    try {
        return parse_spec(text, stop);
    } catch (const spec_error& e) {
        // Only a spec_error is reworded; other exceptions, such as one that reports a stop, pass
        // through unchanged.
        throw spec_error(naming_file(path, e.what()));
    }
}

// shown_path, when not empty, replaces path in the message only; the file opened is still the one
// at path.
std::string read_spec_text(const std::string& path, const stop_fn_t& stop, const std::string& shown_path)
{
    // The system's reason when the file cannot be read: a folder opens but
    // fails to read.
    std::string text;
    if (const std::string reason = read_text_file(path, text, stop); !reason.empty())
        throw spec_error(unreadable_file_message(shown_path.empty() ? path : shown_path, reason));
    return text;
}

bool has_spec_extension(const std::string& path)
{
    // The last suffix counts and case matters: "a.b.spec" matches, "a.SPEC" does not, nor does a
    // file named just ".spec", which has no extension.
    return std::filesystem::path(path).extension() == ".spec";
}

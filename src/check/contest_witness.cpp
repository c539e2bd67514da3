/*
 * Parses the evidence text by recursive descent, one line at a time: a header, then blocks, their
 * claims, and the cubes, atoms and traps inside a refutation. The readers share one line source by
 * reference, so each must consume exactly its own lines and leave the source at the start of the
 * next construct. Counts announced ahead of a list decide how many lines belong to it. Anything
 * out of format throws an error with the current line number, so no partial result is returned.
 */
#include "check/contest_witness.h"

#include <istream>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace contest_witness_reading {

const char* const magic = "kestrel contest evidence 1";

struct lines_t {
    std::istream& in;
    // The number of the line last handed out, which is what error() reports; it starts at 0, so
    // the first line is 1.
    unsigned number = 0;
    // There is room for one line only: a second give_back before the next read would overwrite the
    // first.
    bool held = false; // `line_held` was read and given back
    std::string line_held;

    bool next(std::string& line)
    {
        if (held) {
            held = false;
            line = line_held;
            ++number;
            return true;
        }
        if (!std::getline(in, line))
            return false;
        // Counted before the check below, so that the error names the offending line.
        ++number;
        if (!line.empty() && line.back() == '\r')
            throw error("a Windows line ending");
        return true;
    }
    std::string need(const char* what)
    {
        std::string line;
        if (!next(line))
            throw error(std::string("the evidence ends where ") + what + " should follow");
        return line;
    }
    // Gives the line just read back, for the next `next` or `need`.
    void give_back(const std::string& line)
    {
        held = true;
        line_held = line;
        --number;
    }
    std::runtime_error error(const std::string& what) const
    {
        return std::runtime_error("evidence line " + std::to_string(number) + ": " + what);
    }
};

std::int64_t integer(const lines_t& l, const std::string& word)
{
    std::size_t used = 0;
    long long v = 0;
    try {
        v = std::stoll(word, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // stoll stops at the first character it cannot use, so "12x" leaves used at 2 against a size
    // of 3 and is refused. A value out of range throws and sets used to 0. The empty word, as in
    // "p:", would match that 0 and needs its own test.
    if (used != word.size() || word.empty())
        throw l.error("\"" + word.substr(0, 40) + "\" is no integer");
    return v;
}

std::uint64_t count(const lines_t& l, const std::string& word)
{
    // The digit test keeps out "-1", which stoull would wrap to a huge value. Nineteen digits are
    // at most 9999999999999999999, which fits in 64 bits, so stoull cannot overflow here.
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos || word.size() > 19)
        throw l.error("\"" + word.substr(0, 40) + "\" is no count");
    return std::stoull(word);
}

// "name:weight" words.
named_weights_t weights_of(const lines_t& l, std::istringstream& words)
{
    named_weights_t out;
    for (std::string w; words >> w;) {
        // The last colon separates, so a name may hold colons itself: "a:b:-3" gives the name
        // "a:b" and the weight -3. Repeated names stay separate entries, in the order written.
        const std::size_t colon = w.rfind(':');
        if (colon == std::string::npos || colon == 0)
            throw l.error("\"" + w.substr(0, 40) + "\" is no name:weight");
        out.emplace_back(w.substr(0, colon), integer(l, w.substr(colon + 1)));
    }
    return out;
}

// The line's first word must be `keyword`; the rest follows in `words`.
std::istringstream expect(lines_t& l, const std::string& line, const std::string& keyword)
{
    // The returned stream stands just after the keyword. The line should be the one read last,
    // since an error is reported at the source's current number.
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first != keyword)
        throw l.error("expected \"" + keyword + "\", found \"" + line.substr(0, 40) + "\"");
    return words;
}

std::uint64_t counted(lines_t& l, std::istringstream& words)
{
    std::string n;
    if (!(words >> n))
        throw l.error("a count is missing");
    return count(l, n);
}

claimed_cube_t read_cube(lines_t& l)
{
    std::istringstream head = expect(l, l.need("a cube"), "cube");
    claimed_cube_t cube;
    for (std::uint64_t a = counted(l, head); a > 0; --a) {
        std::istringstream words = expect(l, l.need("an atom"), "atom");
        claimed_atom_t atom;
        std::string b;
        if (!(words >> b))
            throw l.error("an atom without its bound");
        atom.bound = integer(l, b);
        atom.terms = weights_of(l, words);
        cube.atoms.push_back(std::move(atom));
    }
    std::istringstream words = expect(l, l.need("the weights of a cube"), "weights");
    // The "/" is consumed by the test that ends the loop, so weights_of starts right behind it:
    // "weights 2 1 / p:3" gives the atom weights 2 and 1 and the place weight p:3. The number of
    // atom weights is not compared with the number of atoms here.
    for (std::string w; words >> w && w != "/";)
        cube.atom_weights.push_back(integer(l, w));
    cube.place_weights = weights_of(l, words);
    std::string line;
    // Traps are optional, so one line of lookahead is needed. The end of the text is no error at
    // this point; the caller still needs a further line and reports it.
    if (!l.next(line))
        return cube;
    if (line.rfind("traps ", 0) != 0) {
        l.give_back(line);
        return cube;
    }
    std::istringstream head_of_traps = expect(l, line, "traps");
    for (std::uint64_t n = counted(l, head_of_traps); n > 0; --n) {
        std::istringstream trap = expect(l, l.need("a trap"), "trap");
        claimed_trap_t t;
        std::string w;
        if (!(trap >> w))
            throw l.error("a trap without its weight");
        t.weight = integer(l, w);
        for (std::string place; trap >> place;)
            t.places.push_back(place);
        cube.traps.push_back(std::move(t));
    }
    return cube;
}

// Expects the words to stand just after the kind, and fills only the fields that belong to it.
void read_claim_body(lines_t& l, const std::string& kind, std::istringstream& words, contest_claim_t& c)
{
    if (kind == "run" || kind == "pump") {
        c.kind = kind == "run" ? contest_claim_t::run : contest_claim_t::pump;
        for (std::uint64_t n = counted(l, words); n > 0; --n) {
            std::istringstream fire = expect(l, l.need("a fired transition"), "fire");
            std::string t;
            if (!(fire >> t))
                throw l.error("\"fire\" without a transition");
            c.fires.push_back(t);
        }
    } else if (kind == "refuted") {
        c.kind = contest_claim_t::refuted;
        for (std::uint64_t n = counted(l, words); n > 0; --n)
            c.cubes.push_back(read_cube(l));
    } else if (kind == "bound") {
        c.kind = contest_claim_t::bounded;
        c.bound = counted(l, words);
        std::string s;
        if (!(words >> s))
            throw l.error("a bound without its scale");
        c.scale = integer(l, s);
        c.weights = weights_of(l, words);
    } else if (kind == "certificate") {
        c.kind = contest_claim_t::certificate;
        // The lines are taken unparsed and by count, so even one reading "end" stays part of the
        // certificate. Each gets its newline back, the last one too.
        for (std::uint64_t n = counted(l, words); n > 0; --n)
            c.certificate_text += l.need("a line of the certificate") + '\n';
    } else if (kind == "explored") {
        c.kind = contest_claim_t::explored;
        c.markings = counted(l, words);
    } else {
        throw l.error("unknown evidence \"" + kind.substr(0, 40) + "\"");
    }
}

contest_block_t read_block(lines_t& l, const std::string& first)
{
    contest_block_t b;
    b.line = l.number;
    std::istringstream q = expect(l, first, "question");
    if (!(q >> b.question))
        throw l.error("a question without its id");
    std::istringstream a = expect(l, l.need("the answer"), "answer");
    if (!(a >> b.answer))
        throw l.error("an answer without its value");
    // A place or transition line applies to the next claim only: it is kept here until that claim
    // takes it, then cleared so that it cannot leak into a later one. If two come before the same
    // claim, the later name wins.
    std::string about_place, about_transition;
    for (std::string line = l.need("the evidence or \"end\""); line != "end"; line = l.need("\"end\"")) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "place" || kind == "transition") {
            std::string name;
            if (!(words >> name))
                throw l.error("\"" + kind + "\" without a name");
            (kind == "place" ? about_place : about_transition) = name;
            continue;
        }
        contest_claim_t c;
        // Taken before the body is read, because that moves the source on to later lines.
        c.line = l.number;
        c.about_place = about_place;
        c.about_transition = about_transition;
        about_place.clear();
        about_transition.clear();
        read_claim_body(l, kind, words, c);
        b.claims.push_back(std::move(c));
    }
    return b;
}

} // namespace contest_witness_reading


bool is_contest_witness_text(const std::string& first_line) { return first_line == contest_witness_reading::magic; }

contest_witness_t read_contest_witness(std::istream& in)
{
    using namespace contest_witness_reading;
    lines_t l{in, 0, false, {}};
    if (l.need("the first line") != magic)
        throw l.error(std::string("not contest evidence (the first line is not \"") + magic + "\")");
    contest_witness_t w;
    std::istringstream e = expect(l, l.need("the examination"), "examination");
    if (!(e >> w.examination))
        throw l.error("no examination named");
    // Blank lines are skipped between blocks only; inside a block's list of claims one is refused
    // as unknown evidence.
    for (std::string line; l.next(line);)
        if (!line.empty())
            w.blocks.push_back(read_block(l, line));
    return w;
}

/*
 * Writes a witness as lines of text and reads such text back into a `witness_t`. Reading goes
 * through `witness_lines`, which holds one line at a time as words: `read_witness` takes the
 * header and the problem, then `read_run` or `read_certificate` takes the rest up to and including
 * "end". Both directions share the notation for states and places, so a change to one side of the
 * format needs the same change on the other. Reading checks the form of the text; whether the
 * evidence holds is not decided here.
 */
#include "check/witness.h"

#include "spec/file_text.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace {

// Plain digits without a sign. The limit of 10 characters keeps `v` at 9999999999 or less, so the
// loop cannot overflow and one range test after it is enough: 4294967295 passes, 4294967296 does
// not.
bool to_number(std::string_view word, unsigned& out)
{
    if (word.empty() || word.size() > 10)
        return false;
    unsigned long long v = 0;
    for (char c : word) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    if (v > 0xffffffffULL)
        return false;
    out = static_cast<unsigned>(v);
    return true;
}

std::string place_text(const witness_place_t& p) { return (p.local ? "l" : "s") + std::to_string(p.index); }

bool to_place(std::string_view word, witness_place_t& out)
{
    if (word.empty() || (word[0] != 's' && word[0] != 'l'))
        return false;
    out.local = word[0] == 'l';
    // A bare "s" or "l" leaves an empty word, which `to_number` refuses. `out.local` is already
    // set by then, so `out` means something only when the result is true.
    return to_number(word.substr(1), out.index);
}

// A positive weight of at most 18 digits.
bool to_weight(std::string_view word, std::int64_t& out)
{
    // Refusing a leading '0' rules out the weight zero as well as padded numbers. Eighteen digits
    // stay below 10^18, which fits in a signed 64-bit integer, so the sum below needs no overflow
    // test.
    if (word.empty() || word.size() > 18 || word[0] == '0')
        return false;
    out = 0;
    for (char c : word) {
        if (c < '0' || c > '9')
            return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

// The comma-separated items of `word`; none for "-".
std::vector<std::string_view> items(std::string_view word)
{
    // The items are views into the caller's text, which must stay unchanged while they are used.
    // Empty items are kept, so "s1,,l2" gives three and the caller's parser refuses the middle
    // one.
    std::vector<std::string_view> out;
    if (word == "-")
        return out;
    for (;;) {
        const std::size_t comma = word.find(',');
        out.push_back(word.substr(0, comma));
        if (comma == std::string_view::npos)
            return out;
        word.remove_prefix(comma + 1);
    }
}

void write_stages(std::ostream& out, const std::vector<witness_relax_stage_t>& stages)
{
    for (const witness_relax_stage_t& s : stages) {
        out << (s.invariant ? "invariant " : "unmarked ");
        const std::size_t n = s.invariant ? s.weights.size() : s.unmarked.size();
        // A stage without places still needs a second word, since `read_relax_stage` insists on
        // two; `items` turns the "-" back into an empty list.
        if (n == 0)
            out << "-";
        for (std::size_t i = 0; i < n; ++i) {
            out << (i == 0 ? "" : ",");
            if (s.invariant)
                out << place_text(s.weights[i].first) << ":" << s.weights[i].second;
            else
                out << place_text(s.unmarked[i]);
        }
        out << "\n";
    }
}

// The lines of a witness with comments and blank lines dropped, each split
// into words, with its line number for messages.
class witness_lines
{
public:
    witness_lines(std::istream& in, const stop_fn_t& stop) : in_(in), poll_(stop) {}

    // Next non-empty line; false at the end of the input.
    bool next()
    {
        // `words_` is refilled in place, so a reference obtained from `words()` or `expect` shows
        // the new line after the next call. Callers copy what they need before they read on.
        std::string raw;
        while (std::getline(in_, raw)) {
            // Comment and blank lines are counted too, so that messages give the line's real
            // position in the text.
            ++line_no_;
            poll_.tick(1 + raw.size() / 64);
            raw = raw.substr(0, raw.find('#'));
            std::istringstream split(raw);
            words_.clear();
            for (std::string w; split >> w;)
                words_.push_back(w);
            if (!words_.empty())
                return true;
        }
        // At the end of the input there is no first word, so callers must test the result before
        // they look at `words()[0]`.
        words_.clear();
        return false;
    }

    // Next line, which must start with `key` and have `count` words after it.
    const std::vector<std::string>& expect(const std::string& key, std::size_t count)
    {
        if (!next())
            fail("missing \"" + key + "\" line (the witness ends early)");
        if (words_[0] != key)
            fail("expected \"" + key + "\", found \"" + words_[0] + "\"");
        // The key itself is one of the words, hence the extra 1: "initial 0 0 many" has four words
        // for a count of 3.
        if (words_.size() != count + 1)
            fail("\"" + key + "\" takes " + std::to_string(count) + " value(s)");
        return words_;
    }

    unsigned number(const std::string& word)
    {
        unsigned v = 0;
        if (!to_number(word, v))
            fail("invalid number \"" + word + "\"");
        return v;
    }

    global_state_t state(const std::string& word)
    {
        // `parse_state` knows nothing of lines; its message is thrown again with the line number
        // in front.
        try {
            return parse_state(word);
        } catch (const std::runtime_error& e) {
            fail(e.what());
        }
    }

    const std::vector<std::string>& words() const { return words_; }

    [[noreturn]] void fail(const std::string& what) const
    {
        throw std::runtime_error("witness line " + std::to_string(line_no_) + ": " + what);
    }

private:
    // Held by reference: the stream must outlive the reader.
    std::istream& in_;
    stop_poll_t poll_; // a line, or 64 characters of a long one, is a unit of work
    std::vector<std::string> words_;
    unsigned line_no_ = 0;
};

witness_relax_stage_t read_relax_stage(witness_lines& lines)
{
    // The tests run from left to right, so the words are looked at only once a line is known to be
    // there.
    if (!lines.next() || lines.words().size() != 2 ||
        (lines.words()[0] != "unmarked" && lines.words()[0] != "invariant"))
        lines.fail("expected \"unmarked <places>\" or \"invariant <place:weight,...>\"");
    witness_relax_stage_t s;
    s.invariant = lines.words()[0] == "invariant";
    // The items point into the reader's current line, so no further line may be read inside this
    // loop.
    for (std::string_view item : items(lines.words()[1])) {
        witness_place_t p;
        if (!s.invariant) {
            if (!to_place(item, p))
                lines.fail("invalid place \"" + std::string(item) + "\" (s<i> or l<i>)");
            s.unmarked.push_back(p);
            continue;
        }
        const std::size_t colon = item.find(':');
        std::int64_t weight = 0;
        // A missing colon is tested first, because both substrings depend on its position. "l2:5"
        // gives the place l2 and the weight 5.
        if (colon == std::string_view::npos || !to_place(item.substr(0, colon), p) ||
            !to_weight(item.substr(colon + 1), weight))
            lines.fail("invalid weight \"" + std::string(item) + "\" (place:positive integer)");
        s.weights.emplace_back(p, weight);
    }
    return s;
}

} // namespace

// Writes a local once per thread, so the text grows with the number of threads and not with the
// distinct locals: shared state 1 with two threads in local 0 and one in local 2 gives "1|0,0,2",
// and without threads "1|".
std::string state_text(const global_state_t& s)
{
    std::string out = std::to_string(s.shared) + "|";
    bool first = true;
    for (const thread_count_t& e : s.locals) {
        const std::string l = std::to_string(e.local);
        for (std::uint64_t i = 0; i < e.count; ++i) {
            if (!first)
                out += ',';
            out += l;
            first = false;
        }
    }
    return out;
}

global_state_t parse_state(std::string_view text)
{
    const std::size_t bar = text.find('|');
    if (bar == std::string_view::npos)
        throw std::runtime_error("a state is written shared|l1,l2,...: \"" + std::string(text) + "\"");
    global_state_t s;
    if (!to_number(text.substr(0, bar), s.shared))
        throw std::runtime_error("invalid shared state in \"" + std::string(text) + "\"");
    std::string_view rest = text.substr(bar + 1);
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        unsigned l = 0;
        if (!to_number(rest.substr(0, comma), l))
            throw std::runtime_error("invalid local state in \"" + std::string(text) + "\"");
        // `add` sorts the local in and merges repeats, so "1|2,0,0" and "1|0,0,2" read as equal
        // states.
        s.locals.add(l);
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
        // Without this test a trailing comma, as in "1|0,", would end the loop and be accepted. An
        // empty list right after the bar is valid and skips the loop.
        if (rest.empty())
            throw std::runtime_error("invalid local state in \"" + std::string(text) + "\"");
    }
    return s;
}

void write_witness(std::ostream& out, const witness_t& w, const stop_fn_t& stop)
{
    // A line, or 64 threads of a state, is a unit of work.
    stop_poll_t poll(stop);
    // Counts the work before the text is built: a state of 640 threads is 11 units.
    const auto line_of = [&poll](const global_state_t& s) {
        poll.tick(1 + s.locals.size() / 64);
        return state_text(s);
    };
    const witness_problem_t& p = w.problem;
    out << "kestrel witness 1\n";
    out << "target " << state_text(p.target) << "\n";
    out << "initial " << p.i_shared << " " << p.i_local << (p.single ? " single" : " many") << "\n";
    if (w.verdict == witness_verdict_t::unsafe) {
        out << "verdict unsafe\n";
        out << "threads " << w.threads << "\n";
        out << "state " << state_text(w.start) << "\n";
        for (const witness_step_t& s : w.steps) {
            out << "step " << s.line << " " << s.transition << "\n";
            out << "state " << line_of(s.state) << "\n";
        }
    } else if (w.has_relaxation) {
        out << "verdict safe\n";
        out << "relaxation " << w.relaxation.size() << "\n";
        write_stages(out, w.relaxation);
    } else if (!w.has_invariant) {
        out << "verdict safe\n";
        out << "basis " << w.basis.size() << "\n";
        for (const global_state_t& s : w.basis)
            out << "state " << line_of(s) << "\n";
        // The line is left out when there is nothing to list; `read_basis_extras` takes it as
        // optional.
        if (!w.transit.empty()) {
            out << "transit ";
            for (std::size_t i = 0; i < w.transit.size(); ++i)
                out << (i == 0 ? "" : ",") << w.transit[i];
            out << "\n";
        }
        for (const witness_ruled_t& r : w.ruled) {
            // Both counts come before the group's lines, because the reader uses them to tell
            // where the stages end and the states begin.
            out << "ruled " << r.stages.size() << " " << r.states.size() << "\n";
            write_stages(out, r.stages);
            for (const global_state_t& s : r.states)
                out << "state " << line_of(s) << "\n";
        }
    } else {
        out << "verdict safe\n";
        out << "invariant " << w.invariant.size() << "\n";
        for (const omega_state_t& s : w.invariant) {
            out << "state " << line_of(s.state);
            // The first unbounded local brings the word "omega" with it, the others a comma:
            // locals 1 and 3 give " omega 1,3", and none leaves a plain state line.
            for (std::size_t i = 0; i < s.unbounded.size(); ++i)
                out << (i == 0 ? " omega " : ",") << s.unbounded[i];
            out << "\n";
        }
    }
    out << "end\n";
}

namespace {

// The steps of a counterexample run up to its "end" line.
void read_run(witness_lines& lines, witness_t& w)
{
    w.threads = lines.number(lines.expect("threads", 1)[1]);
    w.start = lines.state(lines.expect("state", 1)[1]);
    for (;;) {
        if (!lines.next())
            lines.fail("missing \"end\" line (the witness ends early)");
        const auto& words = lines.words();
        if (words[0] == "end" && words.size() == 1)
            return;
        // Seven words: "step", the line number and the five tokens of the transition.
        if (words[0] != "step" || words.size() != 7)
            lines.fail("expected \"step <line> <s> <l> <sep> <s'> <l'>\" or \"end\"");
        witness_step_t step;
        // `words` refers to the reader's current line, which `expect` below replaces, so the
        // number and the transition have to be copied before the state is read.
        step.line = lines.number(words[1]);
        step.transition = words[2] + " " + words[3] + " " + words[4] + " " + words[5] + " " + words[6];
        step.state = lines.state(lines.expect("state", 1)[1]);
        w.steps.push_back(std::move(step));
    }
}

// A state of an invariant, with its unbounded locals.
omega_state_t read_omega_state(witness_lines& lines)
{
    if (!lines.next() || lines.words()[0] != "state" ||
        (lines.words().size() != 2 && (lines.words().size() != 4 || lines.words()[2] != "omega")))
        lines.fail("expected \"state <state> [omega <l1,l2,...>]\"");
    omega_state_t s{lines.state(lines.words()[1]), {}};
    if (lines.words().size() == 4) {
        // The prefix "0|" makes the list a state, so the state parser can read it; the shared
        // state 0 is then ignored.
        const global_state_t omega = lines.state("0|" + lines.words()[3]);
        // Repeats share an entry, so they show as more threads than distinct locals: "3,1,3" has 3
        // threads in 2 locals. Past this test `listed()` is ascending without repeats, as
        // `unbounded` requires.
        if (omega.locals.size() != omega.locals.distinct())
            lines.fail("an omega local is listed twice");
        s.unbounded = omega.locals.listed();
    }
    return s;
}

// What may follow the states of a basis: the transit shared states, then
// the ruled groups, up to the "end" line.
void read_basis_extras(witness_lines& lines, witness_t& w)
{
    // From here on, the reader's current line is one not yet handled. Each part that is recognised
    // reads its own lines and then one more, so the test for "end" at the bottom looks at a line
    // that nothing has claimed.
    if (!lines.next())
        lines.fail("missing \"end\" line (the witness ends early)");
    if (lines.words()[0] == "transit" && lines.words().size() == 2) {
        for (std::string_view item : items(lines.words()[1])) {
            unsigned s = 0;
            if (!to_number(item, s))
                lines.fail("invalid transit shared state \"" + std::string(item) + "\"");
            w.transit.push_back(s);
        }
        if (!lines.next())
            lines.fail("missing \"end\" line (the witness ends early)");
    }
    // Groups may repeat, and a group may have zero stages or zero states. A "transit" line after a
    // group is not recognised and fails at the "end" test.
    while (lines.words()[0] == "ruled") {
        if (lines.words().size() != 3)
            lines.fail("\"ruled\" takes 2 value(s)");
        const unsigned stages = lines.number(lines.words()[1]);
        const unsigned states = lines.number(lines.words()[2]);
        witness_ruled_t r;
        for (unsigned i = 0; i < stages; ++i)
            r.stages.push_back(read_relax_stage(lines));
        for (unsigned i = 0; i < states; ++i)
            r.states.push_back(lines.state(lines.expect("state", 1)[1]));
        w.ruled.push_back(std::move(r));
        if (!lines.next())
            lines.fail("missing \"end\" line (the witness ends early)");
    }
    if (lines.words()[0] != "end" || lines.words().size() != 1)
        lines.fail("expected \"transit <shared,...>\", \"ruled <k> <m>\" or \"end\"");
}

// A certificate (basis, invariant or relaxation stages) up to its "end" line.
void read_certificate(witness_lines& lines, witness_t& w)
{
    if (!lines.next() || lines.words().size() != 2 ||
        (lines.words()[0] != "basis" && lines.words()[0] != "invariant" && lines.words()[0] != "relaxation"))
        lines.fail("expected \"basis <n>\", \"invariant <n>\" or \"relaxation <n>\"");
    // Copied, because the line it comes from is gone once the first item is read.
    const std::string kind = lines.words()[0];
    const unsigned n = lines.number(lines.words()[1]);
    w.has_relaxation = kind == "relaxation";
    w.has_invariant = kind == "invariant";
    // The vectors grow by one item per line read instead of being sized from `n`, so a count
    // larger than the list fails at the first line that does not fit.
    for (unsigned i = 0; i < n; ++i)
        if (w.has_relaxation)
            w.relaxation.push_back(read_relax_stage(lines));
        else if (w.has_invariant)
            w.invariant.push_back(read_omega_state(lines));
        else
            w.basis.push_back(lines.state(lines.expect("state", 1)[1]));
    // Only a basis can be followed by more parts; the other two kinds must end right here.
    if (w.has_relaxation || w.has_invariant) {
        lines.expect("end", 0);
        return;
    }
    read_basis_extras(lines, w);
}

} // namespace

witness_t read_witness(std::istream& in, const stop_fn_t& stop)
{
    witness_lines lines(in, stop);
    witness_t w;
    if (!lines.next())
        throw std::runtime_error("the witness is empty (no line other than comments and blank ones)");
    const auto& head = lines.words();
    // Tested before the general header check, which would refuse such text too but with a less
    // helpful message.
    if (head.size() >= 3 && head[0] == "kestrel" && head[1] == "net" && head[2] == "witness")
        lines.fail("a run of a .spec net (\"kestrel net witness\"): it is checked against the .spec file");
    if (head.size() != 3 || head[0] != "kestrel" || head[1] != "witness" || head[2] != "1")
        lines.fail("not a kestrel witness of format 1 (the first line is \"kestrel witness 1\")");
    w.problem.target = lines.state(lines.expect("target", 1)[1]);
    // `init` also refers to the current line, so it must not be used after the "verdict" line has
    // been read.
    const auto& init = lines.expect("initial", 3);
    w.problem.i_shared = lines.number(init[1]);
    w.problem.i_local = lines.number(init[2]);
    if (init[3] != "many" && init[3] != "single")
        lines.fail("the initial state is \"many\" or \"single\"");
    w.problem.single = init[3] == "single";
    const std::string verdict = lines.expect("verdict", 1)[1];
    if (verdict == "unsafe") {
        w.verdict = witness_verdict_t::unsafe;
        read_run(lines, w);
    } else if (verdict == "safe") {
        w.verdict = witness_verdict_t::safe;
        read_certificate(lines, w);
    } else {
        lines.fail("the verdict is \"unsafe\" or \"safe\"");
    }
    // Comments and blank lines may follow "end", since `next` skips them; any other text is
    // refused.
    if (lines.next())
        lines.fail("text after \"end\"");
    return w;
}

std::string witness_summary(const witness_t& w)
{
    if (w.verdict == witness_verdict_t::unsafe)
        return "a run of " + std::to_string(w.steps.size()) + " step(s) from " + std::to_string(w.threads) +
               " thread(s)";
    if (w.has_relaxation)
        return "a linear certificate of " + std::to_string(w.relaxation.size()) + " stage(s)";
    if (w.has_invariant)
        return "an invariant of " + std::to_string(w.invariant.size()) + " state(s)";
    // Sums the states over all groups: groups with 2 and 1 states are reported as 3, and zero
    // leaves the phrase out.
    std::size_t ruled = 0;
    for (const witness_ruled_t& r : w.ruled)
        ruled += r.states.size();
    std::string text = "a certificate of " + std::to_string(w.basis.size()) + " minimal state(s)";
    if (ruled != 0)
        text += " and " + std::to_string(ruled) + " state(s) the relaxation rules out";
    return text;
}

std::string read_witness_text(const std::string& path, const stop_fn_t& stop)
{
    std::string text;
    // Both readers report failure by a non-empty reason. The path "-" selects standard input, so a
    // file of that name has to be given as "./-".
    const std::string reason =
        path == "-" ? read_text_chunks(STDIN_FILENO, [&text](std::string_view piece) { text.append(piece); }, stop)
                    : read_text_file(path, text, stop);
    if (!reason.empty())
        throw std::runtime_error("cannot read " + (path == "-" ? std::string("standard input") : path) + " (" +
                                 reason + ")");
    return text;
}

#include "check/net_witness.h"

#include <istream>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>

const char* const net_witness_magic = "kestrel net witness 1";

namespace {

// Decimal digits only, within `max`.
bool to_number(const std::string& word, std::uint64_t max, std::uint64_t& out)
{
    if (word.empty() || word.size() > 20)
        return false;
    std::uint64_t v = 0;
    for (const char c : word) {
        if (c < '0' || c > '9')
            return false;
        const unsigned d = static_cast<unsigned>(c - '0');
        if (v > (max - d) / 10)
            return false;
        v = v * 10 + d;
    }
    out = v;
    return true;
}

class lines_t
{
public:
    lines_t(std::istream& in, const stop_fn_t& stop) : in_(in), poll_(stop) {}

    // The next line with words; false at the end.
    bool next()
    {
        std::string raw;
        while (std::getline(in_, raw)) {
            ++line_;
            poll_.tick(1 + raw.size() / 64);
            raw = raw.substr(0, raw.find('#'));
            std::istringstream split(raw);
            words.clear();
            for (std::string w; split >> w;)
                words.push_back(w);
            if (!words.empty())
                return true;
        }
        words.clear();
        return false;
    }

    [[noreturn]] void fail(const std::string& what) const
    {
        throw std::runtime_error("net witness line " + std::to_string(line_) + ": " + what);
    }

    void expect_next(const char* what)
    {
        if (!next())
            fail(std::string("the witness ends before ") + what);
    }

    unsigned line_number(const std::string& word) const
    {
        std::uint64_t v = 0;
        if (!to_number(word, 0xffffffffu, v))
            fail("invalid line number \"" + word + "\"");
        return static_cast<unsigned>(v);
    }

    net_marking_text_t marking() const
    {
        net_marking_text_t m;
        std::set<std::string> names;
        for (std::size_t i = 1; i < words.size(); ++i) {
            const std::string& w = words[i];
            const std::size_t eq = w.find('=');
            std::uint64_t count = 0;
            if (eq == std::string::npos || eq == 0 || !to_number(w.substr(eq + 1), 0xffffffffu, count) || count == 0)
                fail("expected \"place=count\" with a positive count, found \"" + w + "\"");
            if (!names.insert(w.substr(0, eq)).second)
                fail("place \"" + w.substr(0, eq) + "\" given twice");
            m.emplace_back(w.substr(0, eq), count);
        }
        return m;
    }

    std::vector<std::string> words;

private:
    std::istream& in_;
    stop_poll_t poll_; // a line, or 64 characters of a long one, is a unit of work
    unsigned line_ = 0;
};

} // namespace

void write_net_witness(std::ostream& out, const net_witness_t& w, const stop_fn_t& stop)
{
    stop_poll_t poll(stop);
    auto marking = [&](const net_marking_text_t& m) {
        poll.tick(1 + m.size() / 64);
        out << "marking";
        for (const auto& [place, count] : m)
            out << ' ' << place << '=' << count;
        out << '\n';
    };
    out << net_witness_magic << '\n' << "verdict unsafe\n";
    for (std::size_t i = 0; i < w.markings.size(); ++i) {
        if (i > 0)
            out << "rule " << w.rules[i - 1] << '\n';
        marking(w.markings[i]);
    }
    out << "cone " << w.cone << '\n' << "end\n";
}

net_witness_t read_net_witness(std::istream& in, const stop_fn_t& stop)
{
    lines_t lines(in, stop);
    lines.expect_next("its first line");
    std::string first;
    for (const std::string& w : lines.words)
        first += (first.empty() ? "" : " ") + w;
    if (first != net_witness_magic)
        lines.fail(std::string("expected \"") + net_witness_magic + "\"");
    lines.expect_next("the verdict");
    if (lines.words != std::vector<std::string>{"verdict", "unsafe"})
        lines.fail("expected \"verdict unsafe\"");
    net_witness_t w;
    lines.expect_next("the initial marking");
    for (;;) {
        if (lines.words[0] != "marking")
            lines.fail("expected \"marking\", found \"" + lines.words[0] + "\"");
        w.markings.push_back(lines.marking());
        lines.expect_next("the covered cone");
        if (lines.words[0] == "cone")
            break;
        if (lines.words[0] != "rule" || lines.words.size() != 2)
            lines.fail("expected \"rule <line>\" or \"cone <line>\"");
        w.rules.push_back(lines.line_number(lines.words[1]));
        lines.expect_next("the marking after a rule");
    }
    if (lines.words.size() != 2)
        lines.fail("expected \"cone <line>\"");
    w.cone = lines.line_number(lines.words[1]);
    lines.expect_next("\"end\"");
    if (lines.words != std::vector<std::string>{"end"})
        lines.fail("expected \"end\"");
    if (lines.next())
        lines.fail("text after \"end\"");
    return w;
}

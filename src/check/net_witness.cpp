/*
 * Writes and reads the text form of a net counterexample. The reader takes one line at a time
 * through lines_t, whose `words` hold the current line, and its loop alternates marking and rule
 * lines until a cone line, which leaves one marking more than there are rules. Whether the run is
 * possible in a net is not tested here.
 */
#include "check/net_witness.h"

#include "netcert/net_text_lines.h"

#include <istream>
#include <ostream>

const char* const net_witness_magic = "kestrel net witness 1";

namespace {

class lines_t : public net_text_lines_t
{
public:
    lines_t(std::istream& in, const stop_fn_t& stop) : net_text_lines_t(in, stop, "net witness") {}

    void expect_next(const char* what)
    {
        if (!next())
            fail(std::string("the witness ends before ") + what);
    }

    unsigned line_number(std::size_t i) const
    {
        return static_cast<unsigned>(number(i, 0xffffffffu, "line number"));
    }

    net_marking_text_t marking() const { return pairs('=', 0xffffffffu, "count"); }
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
    // rules[i - 1] is the rule into markings[i], so at least markings.size() - 1 rules must be
    // present.
    for (std::size_t i = 0; i < w.markings.size(); ++i) {
        if (i > 0)
            out << "rule " << w.rules[i - 1] << '\n';
        marking(w.markings[i]);
    }
    out << "cone " << w.cone << '\n' << "end\n";
}

// Each check relies on fail() not returning: the code after it uses the words just tested.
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
    // Every pass stores one marking, then either leaves at a cone line or stores a rule and needs
    // another marking: marking, rule 7, marking, cone 12 gives two markings, rules {7} and cone
    // 12.
    for (;;) {
        if (lines.words[0] != "marking")
            lines.fail("expected \"marking\", found \"" + lines.words[0] + "\"");
        w.markings.push_back(lines.marking());
        lines.expect_next("the covered cone");
        if (lines.words[0] == "cone")
            break;
        if (lines.words[0] != "rule" || lines.words.size() != 2)
            lines.fail("expected \"rule <line>\" or \"cone <line>\"");
        w.rules.push_back(lines.line_number(1));
        lines.expect_next("the marking after a rule");
    }
    if (lines.words.size() != 2)
        lines.fail("expected \"cone <line>\"");
    w.cone = lines.line_number(1);
    lines.expect_next("\"end\"");
    if (lines.words != std::vector<std::string>{"end"})
        lines.fail("expected \"end\"");
    if (lines.next())
        lines.fail("text after \"end\"");
    return w;
}

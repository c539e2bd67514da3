/*
 * Writes a net certificate as lines of text and reads such text back, refusing what departs from
 * the format. Writer and reader share one order: magic line, verdict, counted basis markings, then
 * groups of counted stages and markings, then "end". Because the counts precede the items, the
 * reader knows how many lines to take and needs no closing line for a section. Places stay names
 * here; whether a net has them is not asked.
 */
#include "netcert/net_certificate.h"

#include "netcert/net_text_lines.h"

#include <istream>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>

const char* const net_certificate_magic = "kestrel net certificate 1";

namespace {

// Also the upper limit for the counts in the "basis" and "ruled" lines.
constexpr std::uint64_t max_count = 0xffffffffu;        // tokens of a place
constexpr std::uint64_t max_weight = std::uint64_t{1} << 62; // weight of a place

// Adds the certificate's own line kinds to the general line reader. Its methods advance to a new
// line and so replace `words`; they rely on fail() not returning, since `words[0]` is read right
// after a failed next() would have been reported.
class lines_t : public net_text_lines_t
{
public:
    lines_t(std::istream& in, const stop_fn_t& stop) : net_text_lines_t(in, stop, "net certificate") {}

    // `size` counts the keyword too: "basis 4" has size 2. Extra words are refused just like a
    // wrong keyword.
    void expect(const char* keyword, std::size_t size, const char* what)
    {
        if (!next())
            fail(std::string("the certificate ends before ") + what);
        if (words[0] != keyword || words.size() != size)
            fail(std::string("expected ") + what + ", found \"" + words[0] + "\"");
    }

    place_counts_t marking()
    {
        if (!next())
            fail("the certificate ends before a marking");
        if (words[0] != "marking")
            fail("expected \"marking\", found \"" + words[0] + "\"");
        return pairs('=', max_count, "number");
    }

    net_stage_text_t stage()
    {
        if (!next())
            fail("the certificate ends before a stage");
        net_stage_text_t st;
        if (words[0] == "weights") {
            st.weights = true;
            st.weighed = pairs(':', max_weight, "number");
            return st;
        }
        if (words[0] != "unmarked")
            fail("expected \"unmarked\" or \"weights\", found \"" + words[0] + "\"");
        // The set finds repeated names, while the vector keeps the places in the order of the
        // file.
        std::set<std::string> names;
        for (std::size_t i = 1; i < words.size(); ++i) {
            if (!names.insert(words[i]).second)
                fail("place \"" + words[i] + "\" given twice");
            st.unmarked.push_back(words[i]);
        }
        return st;
    }

};

void write_pairs(std::ostream& out, const char* keyword, const place_counts_t& m, char sep)
{
    out << keyword;
    for (const auto& [place, v] : m)
        out << ' ' << place << sep << v;
    out << '\n';
}

} // namespace

void write_net_certificate(std::ostream& out, const net_certificate_t& c, const stop_fn_t& stop)
{
    stop_poll_t poll(stop);
    out << net_certificate_magic << '\n' << "verdict safe\n" << "basis " << c.basis.size() << '\n';
    for (const place_counts_t& m : c.basis) {
        // Work is charged by size: a marking that lists 200 places counts as 1 + 200 / 64 = 4
        // units.
        poll.tick(1 + m.size() / 64);
        write_pairs(out, "marking", m, '=');
    }
    for (const net_ruled_text_t& g : c.ruled) {
        out << "ruled " << g.stages.size() << ' ' << g.markings.size() << '\n';
        for (const net_stage_text_t& st : g.stages) {
            if (st.weights) {
                write_pairs(out, "weights", st.weighed, ':');
                continue;
            }
            // The keyword is written even when no place follows, because the stage still counts
            // among those announced in the "ruled" line.
            out << "unmarked";
            for (const std::string& p : st.unmarked)
                out << ' ' << p;
            out << '\n';
        }
        for (const place_counts_t& m : g.markings) {
            poll.tick(1 + m.size() / 64);
            write_pairs(out, "marking", m, '=');
        }
    }
    out << "end\n";
}

net_certificate_t read_net_certificate(std::istream& in, const stop_fn_t& stop)
{
    lines_t lines(in, stop);
    if (!lines.next())
        lines.fail("the certificate is empty");
    std::string first;
    // The words are joined again with single spaces, so the spacing of the magic line does not
    // matter.
    for (const std::string& w : lines.words)
        first += (first.empty() ? "" : " ") + w;
    if (first != net_certificate_magic)
        lines.fail(std::string("expected \"") + net_certificate_magic + "\"");
    lines.expect("verdict", 2, "\"verdict safe\"");
    if (lines.words[1] != "safe")
        lines.fail("expected \"verdict safe\"");
    lines.expect("basis", 2, "\"basis <n>\"");
    net_certificate_t c;
    // The count is read once, before marking() moves on to the next line. Nothing is reserved for
    // it: a huge count with few lines behind it fails at the first line that is not a marking.
    // With "basis 0" the loop is skipped.
    for (std::uint64_t n = lines.number(1, max_count); n > 0; --n)
        c.basis.push_back(lines.marking());
    for (;;) {
        if (!lines.next())
            lines.fail("the certificate ends before \"end\"");
        // Compares the whole line, so "end" followed by another word does not end the certificate
        // but fails the test below.
        if (lines.words == std::vector<std::string>{"end"})
            break;
        if (lines.words[0] != "ruled" || lines.words.size() != 3)
            lines.fail("expected \"ruled <stages> <markings>\" or \"end\"");
        net_ruled_text_t g;
        // Both counts must be taken before the loops, whose calls replace `words`.
        const std::uint64_t stages = lines.number(1, max_count), markings = lines.number(2, max_count);
        for (std::uint64_t k = 0; k < stages; ++k)
            g.stages.push_back(lines.stage());
        for (std::uint64_t k = 0; k < markings; ++k)
            g.markings.push_back(lines.marking());
        c.ruled.push_back(std::move(g));
    }
    if (lines.next())
        lines.fail("text after \"end\"");
    return c;
}

std::size_t net_certificate_size(const net_certificate_t& c)
{
    // Stages are not counted: a basis of 3 and groups ruling out 2 and 4 markings give 9.
    std::size_t n = c.basis.size();
    for (const net_ruled_text_t& g : c.ruled)
        n += g.markings.size();
    return n;
}

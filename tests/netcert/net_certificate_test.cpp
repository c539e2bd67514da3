// The checker of certificates over a net's places, in a binary that links
// the net checker's library alone (with the .spec reader): no translation
// into a thread transition system is there to lean on.
// - A table of small nets and certificates: valid ones are confirmed, and
//   each broken condition is rejected with its reason (a marking dropped
//   from a closed basis, a basis marking below an initial one, an uncovered
//   cone, weights a rule or a transfer raises, a weighed place that starts
//   with any number of tokens, an unmarked place that a rule or a transfer
//   fills or that starts marked, a ruled marking no stage rules out).
// - rule_predecessors against brute force on generated rules: a marking
//   leads above b exactly when it lies above one of them, each does lead
//   above b, and none can lose a token.
#include "netcert/net_certificate.h"
#include "netcert/net_certificate_check.h"
#include "netcert/net_rules.h"
#include "spec/spec_parser.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

namespace {

const char* const mutex_net = "vars idle crit lock\n"
                              "rules\n"
                              "  idle >= 1, lock >= 1 -> idle' = idle - 1, lock' = lock - 1, crit' = crit + 1;\n"
                              "  crit >= 1 -> crit' = crit - 1, lock' = lock + 1, idle' = idle + 1;\n"
                              "init idle >= 1, crit = 0, lock = 1\n"
                              "target crit >= 2\n";

// A token moves from a to b, and b's tokens all move to c at once.
const char* const transfer_net = "vars a b c\n"
                                 "rules\n"
                                 "  a >= 1 -> a' = a - 1, b' = b + 1;\n"
                                 "  true -> c' = c + b, b' = 0;\n"
                                 "init a = 2, b = 0, c = 0\n"
                                 "target c >= 3\n";

// b is never marked, so the rule that needs it never fires.
const char* const dead_net = "vars a b c d\n"
                             "rules\n"
                             "  b >= 1 -> b' = b - 1, c' = c + 1;\n"
                             "  a >= 1 -> a' = a - 1;\n"
                             "  true -> d' = d + a, a' = 0;\n"
                             "init a = 1, b = 0, c = 0, d = 0\n"
                             "target c >= 1\n";

// Every marking with three tokens among a, b and c.
#define TRANSFER_BASIS                                                                                         \
    "marking a=3\nmarking a=2 b=1\nmarking a=2 c=1\nmarking a=1 b=2\nmarking a=1 b=1 c=1\nmarking a=1 c=2\n"    \
    "marking b=3\nmarking b=2 c=1\nmarking b=1 c=2\nmarking c=3\n"

struct certificate_case_t {
    const char* name;
    const char* net;
    const char* certificate; // after "verdict safe"
    const char* reason;      // empty: confirmed; otherwise a part of the rejection
};

const certificate_case_t cases[] = {
    {"mutex_weights", mutex_net, "basis 0\nruled 1 1\nweights crit:1 lock:1\nmarking crit=2\n", ""},
    {"mutex_basis", mutex_net, "basis 3\nmarking crit=2\nmarking crit=1 lock=1\nmarking lock=2\n", ""},
    {"mutex_basis_dropped", mutex_net, "basis 2\nmarking crit=2\nmarking crit=1 lock=1\n", "not closed"},
    {"mutex_cone_uncovered", mutex_net, "basis 2\nmarking crit=1 lock=1\nmarking lock=2\n", "target cone"},
    {"mutex_below_initial", mutex_net, "basis 4\nmarking crit=2\nmarking crit=1 lock=1\nmarking lock=2\nmarking\n",
     "below an initial marking"},
    {"mutex_weights_raised", mutex_net, "basis 0\nruled 1 1\nweights crit:1 lock:2\nmarking crit=2\n",
     "raises the weighted sum"},
    {"mutex_weights_open_place", mutex_net, "basis 0\nruled 1 1\nweights idle:1 crit:1 lock:1\nmarking crit=2\n",
     "any number of tokens"},
    {"mutex_not_above", mutex_net, "basis 0\nruled 1 1\nweights crit:1 lock:1\nmarking crit=1\n",
     "no stage rules it out"},
    {"mutex_below", mutex_net, "basis 0\nruled 1 1\nweights crit:1 lock:1\nmarking idle=5\n", "below the initial"},
    {"mutex_unknown_place", mutex_net, "basis 1\nmarking crit=2 wait=1\n", "unknown place"},
    {"transfer_weights", transfer_net, "basis 0\nruled 1 1\nweights a:1 b:1 c:1\nmarking c=3\n", ""},
    {"transfer_basis", transfer_net, "basis 10\n" TRANSFER_BASIS, ""},
    {"transfer_basis_dropped", transfer_net,
     "basis 9\nmarking a=3\nmarking a=2 b=1\nmarking a=2 c=1\nmarking a=1 b=2\nmarking a=1 b=1 c=1\n"
     "marking a=1 c=2\nmarking b=2 c=1\nmarking b=1 c=2\nmarking c=3\n",
     "not closed"},
    {"transfer_moves_up", transfer_net, "basis 0\nruled 1 1\nweights a:1 b:1 c:2\nmarking c=3\n", "weighs more"},
    {"transfer_weighs_target_low", transfer_net, "basis 0\nruled 1 1\nweights a:2 b:1 c:1\nmarking c=3\n",
     "below the initial"},
    {"dead_unmarked", dead_net, "basis 0\nruled 1 1\nunmarked b c\nmarking c=1\n", ""},
    {"dead_unmarked_filled", dead_net, "basis 0\nruled 1 1\nunmarked c\nmarking c=1\n", "puts tokens into \"c\""},
    {"dead_unmarked_initial", dead_net, "basis 0\nruled 1 1\nunmarked a b c\nmarking c=1\n",
     "may start with tokens"},
    {"dead_unmarked_transfer", dead_net, "basis 0\nruled 1 1\nunmarked b c d\nmarking c=1\n",
     "may move tokens from \"a\" into \"d\""},
    {"dead_two_stages", dead_net, "basis 0\nruled 2 1\nunmarked b\nweights c:1\nmarking c=1\n", ""},
};

std::string certificate_text(const certificate_case_t& c)
{
    return std::string(net_certificate_magic) + "\nverdict safe\n" + c.certificate + "end\n";
}

class NetCertificate : public ::testing::TestWithParam<certificate_case_t> {};

TEST_P(NetCertificate, CheckerDecidesAsExpected)
{
    const certificate_case_t& c = GetParam();
    std::istringstream in(certificate_text(c));
    const net_certificate_t cert = read_net_certificate(in);
    std::ostringstream again;
    write_net_certificate(again, cert);
    std::istringstream back(again.str());
    EXPECT_EQ(net_certificate_size(read_net_certificate(back)), net_certificate_size(cert));
    const std::string why = check_net_certificate(parse_spec(c.net), cert);
    if (std::string(c.reason).empty())
        EXPECT_EQ(why, "");
    else
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
}

INSTANTIATE_TEST_SUITE_P(Table, NetCertificate, ::testing::ValuesIn(cases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(NetCertificateFormat, RefusesMalformedText)
{
    for (const char* text : {"kestrel net certificate 1\nverdict unsafe\n",
                             "kestrel net certificate 1\nverdict safe\nbasis 1\nmarking a=0\nend\n",
                             "kestrel net certificate 1\nverdict safe\nbasis 1\nmarking a=1 a=2\nend\n",
                             "kestrel net certificate 1\nverdict safe\nbasis 0\nruled 1 0\nweighs a:1\nend\n",
                             "kestrel net certificate 1\nverdict safe\nbasis 0\n",
                             "kestrel net certificate 1\nverdict safe\nbasis 0\nend\nmore\n"}) {
        std::istringstream in(text);
        EXPECT_THROW(read_net_certificate(in), std::runtime_error) << text;
    }
}

// A rule over three places as .spec text: guards, constants and transfers
// (never in a cycle), each place's update in any form the reader takes.
std::string random_rule(std::mt19937& rng)
{
    const auto draw = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
    const char* name[] = {"p", "q", "r"};
    unsigned dest[3] = {0, 1, 2};
    for (unsigned y = 0; y < 2; ++y) // an origin moves to a later place
        if (draw(3) == 0)
            dest[y] = y + 1 + draw(2 - y);
    std::string guards, updates;
    for (unsigned p = 0; p < 3; ++p)
        if (draw(2) == 0)
            guards += std::string(guards.empty() ? "" : ", ") + name[p] + " >= " + std::to_string(draw(3));
    for (unsigned x = 0; x < 3; ++x) {
        std::string origins;
        for (unsigned y = 0; y < 3; ++y)
            if (y != x && dest[y] == x)
                origins += std::string(" + ") + name[y];
        const int c = static_cast<int>(draw(5)) - 2;
        const std::string constant = c == 0 ? "" : (c < 0 ? " - " : " + ") + std::to_string(std::abs(c));
        if (!origins.empty() || c != 0)
            updates += std::string(updates.empty() ? " " : ", ") + name[x] + "' = " + name[x] + origins + constant;
    }
    return (guards.empty() ? "true" : guards) + " ->" + updates + ";";
}

TEST(RulePredecessors, AgreeWithBruteForce)
{
    std::mt19937 rng(7);
    unsigned checked = 0;
    for (int round = 0; round < 300; ++round) {
        const std::string text =
            "vars p q r\nrules\n  " + random_rule(rng) + "\ninit p = 0, q = 0, r = 0\ntarget p >= 1\n";
        SCOPED_TRACE(text);
        const petri_net_t net = parse_spec(text);
        if (net.transitions.empty())
            continue;
        const petri_transition_t& rule = net.transitions[0];
        const marking_t b{rng() % 4, rng() % 4, rng() % 4};
        std::vector<marking_t> preds;
        ASSERT_TRUE(rule_predecessors(rule_form(rule), b, preds, 1000));
        for (const marking_t& m : preds) {
            const std::optional<marking_t> next = fire_rule(rule, m);
            ASSERT_TRUE(next && marking_below(b, *next));
            for (std::size_t p = 0; p < 3; ++p) { // minimal: no token can go
                marking_t less = m;
                if (less[p] == 0)
                    continue;
                --less[p];
                const std::optional<marking_t> after = fire_rule(rule, less);
                EXPECT_FALSE(after && marking_below(b, *after));
            }
        }
        for (std::uint64_t code = 0; code < 8 * 8 * 8; ++code) {
            const marking_t m{code % 8, code / 8 % 8, code / 64};
            const std::optional<marking_t> next = fire_rule(rule, m);
            const bool leads = next && marking_below(b, *next);
            bool above = false;
            for (const marking_t& x : preds)
                above = above || marking_below(x, m);
            ASSERT_EQ(leads, above) << "marking " << m[0] << "," << m[1] << "," << m[2];
            ++checked;
        }
    }
    EXPECT_GT(checked, 100000u);
}

} // namespace

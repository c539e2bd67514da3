// Certificates built from the backward search's expanded states: the
// checker accepts a basis whose predecessors pass through transit shared
// states or are ruled out by a relaxation certificate, and rejects each way
// of breaking one (as witness texts, so the format is part of it); the
// builder turns a handover into such a certificate, and gives nothing when a
// predecessor is neither above the basis nor ruled out.
#include "check/tts_system.h"
#include "check/witness.h"
#include "check/witness_check.h"
#include "cli/relax_evidence.h"
#include "evidence/backward_certificate.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// A lock taken through shared state 1, which only passes a thread on: two
// threads are never in local 2 together (s0 + l1 + l2 stays 1).
const char* const lock_tts = "3 3\n0 0 -> 1 1\n1 1 -> 2 2\n2 2 -> 0 0\n";
const char* const lock_ruled = "ruled 1 1\ninvariant s0:1,l1:1,l2:1\nstate 0|0,2\n";
// Two shared states that hand threads to each other, unreachable from 0.
const char* const ring_tts = "3 2\n1 0 -> 2 1\n2 0 -> 1 1\n";

struct certificate_case_t {
    const char* name;
    const char* tts;
    const char* target;
    const char* body;   // the lines after "verdict safe"
    const char* reason; // empty: accepted; otherwise a part of the rejection
};

const certificate_case_t cases[] = {
    {"transit_and_ruled", lock_tts, "2|2,2", "basis 1\nstate 2|2,2\ntransit 1\n%R", ""},
    {"ruled_without_transit", lock_tts, "2|2,2", "basis 1\nstate 2|2,2\n%R", "1|1,2 reaches 2|2,2"},
    {"transit_without_ruled", lock_tts, "2|2,2", "basis 1\nstate 2|2,2\ntransit 1\n", "0|0,2 reaches 1|1,2"},
    {"ruled_by_increasing_weights", lock_tts, "2|2,2",
     "basis 1\nstate 2|2,2\ntransit 1\nruled 1 1\ninvariant s0:1,l2:1\nstate 0|0,2\n", "increases the weights"},
    {"ruled_state_not_weighed_above", lock_tts, "2|2,2",
     "basis 1\nstate 2|2,2\ntransit 1\nruled 1 2\ninvariant s0:1,l1:1,l2:1\nstate 0|0,2\nstate 0|0,0\n",
     "no stage weighs the target 0|0,0"},
    {"transit_out_of_range", lock_tts, "2|2,2", "basis 1\nstate 2|2,2\ntransit 1,7\n%R", "out of range"},
    {"transit_below_initial", lock_tts, "1|1", "basis 1\nstate 1|1\ntransit 0\n", "lies below an initial state"},
    {"ring_closed_basis", ring_tts, "2|1", "basis 3\nstate 2|1\nstate 1|0\nstate 2|0\n", ""},
    {"ring_through_transit", ring_tts, "2|1", "basis 1\nstate 2|1\ntransit 1,2\n", "cycle"},
    {"ring_half_transit", ring_tts, "2|1", "basis 1\nstate 2|1\ntransit 1\n", "2|0,0 reaches 1|0"},
};

std::string witness_text(const certificate_case_t& c)
{
    std::string body = c.body;
    if (const std::size_t at = body.find("%R"); at != std::string::npos)
        body.replace(at, 2, lock_ruled);
    return std::string("kestrel witness 1\ntarget ") + c.target + "\ninitial 0 0 many\nverdict safe\n" + body +
           "end\n";
}

class BackwardCertificateCheck : public ::testing::TestWithParam<certificate_case_t>
{
};

TEST_P(BackwardCertificateCheck, AcceptsClosedCertificatesOnly)
{
    const certificate_case_t& c = GetParam();
    std::istringstream in(witness_text(c));
    const witness_t w = read_witness(in);
    const std::string reason = check_witness(parse_tts_text(c.tts), w);
    if (std::string(c.reason).empty())
        EXPECT_EQ(reason, "");
    else
        EXPECT_NE(reason.find(c.reason), std::string::npos) << "reason: " << reason;
    // The text written back reads as the same certificate.
    std::stringstream again;
    write_witness(again, w);
    EXPECT_EQ(again.str(), witness_text(c));
}

INSTANTIATE_TEST_SUITE_P(Cases, BackwardCertificateCheck, ::testing::ValuesIn(cases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(BackwardCertificateText, MalformedExtrasAreFormatErrors)
{
    const std::string head = "kestrel witness 1\ntarget 2|2,2\ninitial 0 0 many\nverdict safe\nbasis 1\nstate 2|2,2\n";
    const std::pair<std::string, std::string> malformed[] = {
        {"transit 1,x\nend\n", "invalid transit shared state \"x\""},
        {"ruled 1\nend\n", "\"ruled\" takes 2 value(s)"},
        {"ruled 1 1\nstate 0|0,2\nend\n", "expected \"unmarked <places>\""},
        {"ruled 1 2\ninvariant s0:1\nstate 0|0,2\nend\n", "expected \"state\""},
        {"transit 1\ntransit 1\nend\n", "\"ruled <k> <m>\" or \"end\""},
        {"ruled 1 1\ninvariant s0:1\nstate 0|0,2\n", "missing \"end\""},
    };
    for (const auto& [tail, message] : malformed) {
        std::istringstream in(head + tail);
        try {
            read_witness(in);
            ADD_FAILURE() << "accepted:\n" << tail;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

const std::function<bool()> never_stop = [] { return false; };

witness_problem_t problem_of(const char* target)
{
    witness_problem_t p;
    p.target = parse_state(target);
    return p;
}

TEST(BackwardCertificateBuild, RulesOutTheHolesOfTheHandedOverStates)
{
    const tts_system_t sys = parse_tts_text(lock_tts);
    const witness_problem_t p = problem_of("2|2,2");
    evidence_handover_t engines;
    engines.backward_states = {parse_state("2|2,2")};
    engines.transit = {1, 9}; // a shared state outside the file's system is left out
    relaxation_prover prover(sys, p);
    const rule_out_t rule_out = [&](const global_state_t& x) { return prover.rule_out(x); };

    const std::optional<witness_t> w = backward_certificate(sys, p, engines, rule_out, never_stop);
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(w->transit, std::vector<unsigned>{1});
    ASSERT_EQ(w->ruled.size(), 1u);
    EXPECT_EQ(w->ruled[0].states, std::vector<global_state_t>{parse_state("0|0,2")});
    EXPECT_EQ(check_witness(sys, *w), "");

    // Without the transit state, the hole 1|1,2 is ruled out instead.
    engines.transit.clear();
    const std::optional<witness_t> direct = backward_certificate(sys, p, engines, rule_out, never_stop);
    ASSERT_TRUE(direct.has_value());
    ASSERT_EQ(direct->ruled.size(), 1u);
    EXPECT_EQ(direct->ruled[0].states, std::vector<global_state_t>{parse_state("1|1,2")});
    EXPECT_EQ(check_witness(sys, *direct), "");
}

TEST(BackwardCertificateBuild, GivesNothingForAHoleNothingRulesOutOrAStateBelowTheInitialOne)
{
    const tts_system_t sys = parse_tts_text(lock_tts);
    const rule_out_t nothing = [](const global_state_t&) { return std::nullopt; };
    evidence_handover_t engines;
    engines.backward_states = {parse_state("2|2,2")};
    engines.transit = {1};
    EXPECT_FALSE(backward_certificate(sys, problem_of("2|2,2"), engines, nothing, never_stop).has_value());

    // A coverable target: its handed-over states cannot be closed.
    const witness_problem_t p = problem_of("2|2");
    relaxation_prover prover(sys, p);
    const rule_out_t rule_out = [&](const global_state_t& x) { return prover.rule_out(x); };
    engines.backward_states = {parse_state("2|2")};
    EXPECT_FALSE(backward_certificate(sys, p, engines, rule_out, never_stop).has_value());
    engines.backward_states = {parse_state("0|0")};
    EXPECT_FALSE(backward_certificate(sys, p, engines, rule_out, never_stop).has_value());
}

} // namespace

namespace {

// The relaxation behind the ruled-out states is built over the states the
// transitions name; its certificates speak of the file's numbering, and a
// state on an unnamed shared state or local is ruled out by one weight.
TEST(RelaxationProver, CertificatesUseTheFileNumberingAndOneWeightForUnnamedStates)
{
    const tts_system_t sys = parse_tts_text("9 6\n0 0 -> 4 5\n");
    witness_problem_t p;
    relaxation_prover prover(sys, p);
    const std::pair<const char*, const char*> targets[] = {
        {"3|0", "invariant s3:1\n"}, // no transition names shared state 3
        {"4|2", "invariant l2:1\n"}, // nor local 2
        {"4|5,5", nullptr},          // one thread moves, once: s0 + l5 stays 1
    };
    for (const auto& [target, only_stage] : targets) {
        witness_t w;
        w.problem.target = parse_state(target);
        w.verdict = witness_verdict_t::safe;
        w.has_relaxation = true;
        const std::optional<std::vector<witness_relax_stage_t>> stages = prover.rule_out(w.problem.target);
        ASSERT_TRUE(stages.has_value()) << target;
        w.relaxation = *stages;
        EXPECT_EQ(check_witness(sys, w), "") << target;
        std::ostringstream text;
        write_witness(text, w);
        if (only_stage) {
            EXPECT_NE(text.str().find(std::string("relaxation 1\n") + only_stage), std::string::npos) << text.str();
        }
    }
    EXPECT_FALSE(prover.rule_out(parse_state("4|5")).has_value());
}

} // namespace

// Every long loop of the readers, the translation and the checkers asks its
// stop callback: on an input large enough for many questions, a stop that
// holds ends the work with work_stopped_t (never with an answer: a check cut
// short must neither accept nor reject), and a stop that never holds
// changes no answer. One row per entry point, each on an input of tens of
// thousands of units of work.
#include "check/net_check.h"
#include "check/relaxation_check.h"
#include "check/tts_system.h"
#include "check/witness.h"
#include "check/witness_check.h"
#include "netcert/net_certificate.h"
#include "netcert/net_certificate_check.h"
#include "spec/spec_parser.h"
#include "spec/spec_translate.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One thread goes round 0|0 -> 0|1 -> 0|0 and ends at 1|0.
const char* const loop_tts = "2 2\n0 0 -> 0 1\n0 1 -> 0 0\n0 0 -> 1 0\n";

std::string loop_run(unsigned rounds)
{
    std::string w = "kestrel witness 1\ntarget 1|0\ninitial 0 0 many\nverdict unsafe\nthreads 1\nstate 0|0\n";
    for (unsigned i = 0; i < rounds; ++i)
        w += "step 2 0 0 -> 0 1\nstate 0|1\nstep 3 0 1 -> 0 0\nstate 0|0\n";
    return w + "step 4 0 0 -> 1 0\nstate 1|0\nend\n";
}

// Local 2 is never marked. The invariant's last state covers every state
// of locals 0 and 1; the fillers before it make every lookup go through all.
const char* const dead_tts = "1 3\n0 1 -> 0 0\n";

std::string filler_invariant(unsigned fillers)
{
    std::string w = "kestrel witness 1\ntarget 0|2\ninitial 0 0 many\nverdict safe\ninvariant " +
                    std::to_string(fillers + 1) + "\n";
    for (unsigned i = 0; i < fillers; ++i)
        w += "state 0|1\n";
    return w + "state 0| omega 0,1\nend\n";
}

// A basis of 0|2 and states above it, each a lookup through all of them.
std::string filler_basis(unsigned fillers)
{
    std::string w = "kestrel witness 1\ntarget 0|2\ninitial 0 0 many\nverdict safe\nbasis " +
                    std::to_string(fillers + 1) + "\nstate 0|2\n";
    for (unsigned i = 0; i < fillers; ++i) {
        w += "state 0|";
        for (unsigned k = 0; k <= i % 7; ++k)
            w += "1,";
        w += "2\n";
    }
    return w + "end\n";
}

// Shared state 1 is never marked (no transition enters it): stages that
// narrow nothing, then the weight of s1 alone.
const char* const unentered_tts = "2 2\n0 0 -> 0 1\n0 1 -> 0 0\n";

std::string many_stages(unsigned stages)
{
    std::string w = "kestrel witness 1\ntarget 1|0\ninitial 0 0 many\nverdict safe\nrelaxation " +
                    std::to_string(stages + 1) + "\n";
    for (unsigned i = 0; i < stages; ++i)
        w += "unmarked -\n";
    return w + "invariant s1:1\nend\n";
}

// No token ever comes: a basis of b=1 and a=1, and markings above them.
const char* const empty_net = "vars a b\nrules\n  a >= 1 -> a' = a - 1, b' = b + 1;\ninit a = 0, b = 0\ntarget b >= 1\n";

std::string filler_net_certificate(unsigned fillers)
{
    std::string c = "kestrel net certificate 1\nverdict safe\nbasis " + std::to_string(fillers + 2) +
                    "\nmarking b=1\nmarking a=1\n";
    for (unsigned i = 1; i <= fillers; ++i)
        c += "marking a=1 b=" + std::to_string(i) + "\n";
    return c + "end\n";
}

std::string net_of_rules(unsigned rules, unsigned constant)
{
    std::string t = "vars a b\nrules\n";
    for (unsigned i = 0; i < rules; ++i)
        t += "a >= 1 -> a' = a - 1, b' = b + " + std::to_string(constant) + ";\n";
    return t + "init a = 1, b = 0\ntarget b >= 2\n";
}

std::string blank_lines_after_header(std::size_t lines)
{
    std::string t = "1 3\n";
    t.append(lines, '\n');
    return t;
}

witness_t witness_of(const std::string& text)
{
    std::istringstream in(text);
    return read_witness(in);
}

struct row_t {
    const char* name;
    // The work under `stop`, and its answer as text.
    std::function<std::string(const stop_fn_t& stop)> work;
};

std::vector<row_t> rows()
{
    const tts_system_t loop = parse_tts_text(loop_tts);
    const tts_system_t dead = parse_tts_text(dead_tts);
    const std::string run = loop_run(20000);
    const petri_net_t net = parse_spec(empty_net);
    return {
        {"parse_tts_text", [lines = blank_lines_after_header(40000)](const stop_fn_t& s) {
             return std::to_string(parse_tts_text(lines, s).S);
         }},
        {"read_witness", [run](const stop_fn_t& s) {
             std::istringstream in(run);
             return std::to_string(read_witness(in, s).steps.size());
         }},
        {"write_witness", [w = witness_of(run)](const stop_fn_t& s) {
             std::ostringstream out;
             write_witness(out, w, s);
             return std::to_string(out.str().size());
         }},
        {"check_witness, a run", [loop, w = witness_of(run)](const stop_fn_t& s) { return "[" + check_witness(loop, w, s) + "]"; }},
        {"check_witness, an invariant", [dead, w = witness_of(filler_invariant(3000))](const stop_fn_t& s) {
             return "[" + check_witness(dead, w, s) + "]";
         }},
        {"check_witness, a basis", [dead, w = witness_of(filler_basis(300))](const stop_fn_t& s) {
             return "[" + check_witness(dead, w, s) + "]";
         }},
        {"check_witness, relaxation stages", [w = witness_of(many_stages(10000))](const stop_fn_t& s) {
             return "[" + check_relaxation(parse_tts_text(unentered_tts), w, s) + "]";
         }},
        {"read_net_certificate and check_net_certificate", [net](const stop_fn_t& s) {
             std::istringstream in(filler_net_certificate(3000));
             return "[" + check_net_certificate(net, read_net_certificate(in, s), s) + "]";
         }},
        {"parse_spec", [](const stop_fn_t& s) { return std::to_string(parse_spec(net_of_rules(3000, 1), s).transitions.size()); }},
        {"translate_spec", [](const stop_fn_t& s) {
             return std::to_string(translate_spec(parse_spec(net_of_rules(3, 400000)), s).transitions.size());
         }},
    };
}

} // namespace

TEST(LongLoopsStop, AStopThatHoldsEndsTheWorkAndOneThatNeverHoldsChangesNothing)
{
    for (const row_t& row : rows()) {
        SCOPED_TRACE(row.name);
        const std::string answer = row.work({});
        EXPECT_EQ(row.work([] { return false; }), answer);
        unsigned asked = 0;
        EXPECT_THROW(row.work([&asked] { return ++asked == 2; }), work_stopped_t);
        EXPECT_EQ(asked, 2u);
    }
}

TEST(LongLoopsStop, TheRowsAreSoundEvidenceWithoutAStop)
{
    // The checks above stop in the middle of work that would accept: a
    // rejection found early would make them stop nothing.
    EXPECT_EQ(check_witness(parse_tts_text(loop_tts), witness_of(loop_run(3))), "");
    EXPECT_EQ(check_witness(parse_tts_text(dead_tts), witness_of(filler_invariant(3))), "");
    EXPECT_EQ(check_witness(parse_tts_text(dead_tts), witness_of(filler_basis(3))), "");
    EXPECT_EQ(check_relaxation(parse_tts_text(unentered_tts), witness_of(many_stages(3))), "");
    std::istringstream in(filler_net_certificate(3));
    EXPECT_EQ(check_net_certificate(parse_spec(empty_net), read_net_certificate(in)), "");
}

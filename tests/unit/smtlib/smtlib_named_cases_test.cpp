// Named cases of the SMT-LIB export (not a sweep) run the programs on files
// as written: kestrel-check, kestrel-check --smtlib, `z3 OUT` and `cvc5 OUT`
// with their exit statuses, among them the two reduced faults of an
// earlier export (a run whose threads line disagrees with its first state,
// a relaxation certificate of one unmarked stage); and the stop condition
// ends an export between obligations.
#include "check/net_check.h"
#include "check/net_witness.h"
#include "check/tts_system.h"
#include "check/witness.h"
#include "check/witness_check.h"
#include "netcert/net_certificate.h"
#include "netcert/net_certificate_check.h"
#include "smt_solvers.h"
#include "smtlib/net_obligations.h"
#include "smtlib/smtlib_export.h"
#include "smtlib/tts_obligations.h"
#include "smtlib_fixture.h"
#include "solver_batch.h"
#include "spec/spec_parser.h"
#include "spec/spec_translate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using smtlib_test::kestrel_witness;
using smtlib_test::parse_witness;
using smtlib_test::read_file;
using smtlib_test::SmtlibSolvers;
namespace fs = std::filesystem;

namespace {

// The programs on named cases, each file run as written: kestrel-check on
// the witness, kestrel-check --smtlib on it, then `z3 OUT` and `cvc5 OUT`.
// A witness the checker rejects (status 2) has both solvers exit with a
// status other than 0 and answer some obligation otherwise than it holds;
// one it confirms (status 0) has both exit with 0 and every answer as it
// holds.
class SmtlibNamedCases : public SmtlibSolvers
{
protected:
    int run(const std::string& command)
    {
        const int status = std::system((command + " > '" + (dir_ / "said").string() + "' 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path checker() const { return fs::path(KESTREL_BINARY).parent_path() / "kestrel-check"; }

    std::string kestrel_on(const fs::path& model, const std::string& options)
    {
        return kestrel_witness(dir_, model, options);
    }

    // The case's verdict and the solvers' on its export.
    void expect_solvers_agree(const std::string& name, const fs::path& model, const std::string& witness,
                              int checker_status)
    {
        const fs::path w = dir_ / "w.txt", out = dir_ / (name + ".smt2");
        std::ofstream(w) << witness;
        EXPECT_EQ(run("'" + checker().string() + "' '" + model.string() + "' '" + w.string() + "'"), checker_status)
            << name << ": " << read_file(dir_ / "said") << witness;
        ASSERT_EQ(run("'" + checker().string() + "' --smtlib '" + out.string() + "' '" + model.string() + "' '" +
                      w.string() + "'"),
                  0)
            << name << ": " << read_file(dir_ / "said");
        for (const smt_solvers::solver_t& s : smt_solvers::all) {
            const int status = run(std::string(s.command) + " '" + out.string() + "'");
            const std::string contrary = smt_solvers::contrary(s, out);
            if (checker_status == 0) {
                EXPECT_EQ(status, 0) << name << ", " << s.name << ": " << read_file(dir_ / "said");
                EXPECT_EQ(contrary, "") << name << ", " << s.name;
            } else {
                EXPECT_NE(status, 0) << name << ", " << s.name << ": " << read_file(out);
                EXPECT_NE(contrary, "") << name << ", " << s.name << ": " << read_file(out);
            }
        }
    }
};

struct named_case_t {
    const char* name;
    const char* model_name; // its extension picks the reader
    const char* model;
    // The witness: a fixed text, or kestrel's with these options, edited by
    // replacing `from` with `to` (when `from` is given).
    const char* witness;
    const char* kestrel_options;
    const char* from;
    const char* to;
    int checker_status;
};

const named_case_t named_cases[] = {
    {"run_of_the_reduced_system", "run.tts", "2 1\n0 0 -> 1 0\n", nullptr, "--target '1|0'", nullptr, nullptr, 0},
    {"run_whose_threads_line_disagrees_with_its_first_state", "run.tts", "2 1\n0 0 -> 1 0\n", nullptr,
     "--target '1|0'", "threads 1\n", "threads 2\n", 2},
    {"relaxation_certificate_of_one_unmarked_stage", "unmarked.tts", "2 2\n0 0 -> 0 1\n",
     "kestrel witness 1\ntarget 1|0\ninitial 0 0 many\nverdict safe\nrelaxation 1\nunmarked s1\nend\n", nullptr,
     nullptr, nullptr, 2},
    {"relaxation_certificate_of_one_weights_stage", "weights.tts", "2 2\n0 0 -> 0 1\n",
     "kestrel witness 1\ntarget 1|0\ninitial 0 0 many\nverdict safe\nrelaxation 1\ninvariant s1:1\nend\n", nullptr,
     nullptr, nullptr, 0},
    {"basis_whose_target_lies_above_a_followed_transit_state_alone", "transit.tts", "2 2\n0 0 -> 1 0\n",
     "kestrel witness 1\ntarget 0|0\ninitial 1 1 many\nverdict safe\nbasis 1\nstate 1|0\ntransit 0\nend\n", nullptr,
     nullptr, nullptr, 2},
    {"basis_whose_transit_chain_goes_round_a_cycle", "cycle.tts", "3 1\n0 0 -> 1 0\n0 0 -> 0 0\n",
     "kestrel witness 1\ntarget 1|0\ninitial 2 0 many\nverdict safe\nbasis 1\nstate 1|0\ntransit 0\nend\n", nullptr,
     nullptr, nullptr, 2},
    {"basis_whose_transit_chain_ends", "chain.tts", "3 1\n0 0 -> 1 0\n",
     "kestrel witness 1\ntarget 1|0\ninitial 2 0 many\nverdict safe\nbasis 1\nstate 1|0\ntransit 0\nend\n", nullptr,
     nullptr, nullptr, 0},
    {"net_certificate_with_a_stage_weighing_a_place_of_any_start", "weighs.spec",
     "vars a b c\nrules\n  a >= 1 -> a' = a - 1, b' = b + 1;\ninit a = 1, b = 0, c >= 0\ntarget b >= 2\n",
     "kestrel net certificate 1\nverdict safe\nbasis 0\nruled 2 1\nweights a:1 b:1\nweights c:1\nmarking b=2\nend\n",
     nullptr, nullptr, nullptr, 2},
    {"net_certificate_of_one_weights_stage", "weighs.spec",
     "vars a b c\nrules\n  a >= 1 -> a' = a - 1, b' = b + 1;\ninit a = 1, b = 0, c >= 0\ntarget b >= 2\n",
     "kestrel net certificate 1\nverdict safe\nbasis 0\nruled 1 1\nweights a:1 b:1\nmarking b=2\nend\n", nullptr,
     nullptr, nullptr, 0},
    {"net_certificate_naming_a_place_the_net_lacks", "weighs.spec",
     "vars a b c\nrules\n  a >= 1 -> a' = a - 1, b' = b + 1;\ninit a = 1, b = 0, c >= 0\ntarget b >= 2\n",
     "kestrel net certificate 1\nverdict safe\nbasis 0\nruled 1 1\nweights a:1 b:1 d:1\nmarking b=2\nend\n", nullptr,
     nullptr, nullptr, 2},
    {"witness_of_a_nets_translation_for_another_problem", "translated.spec",
     "vars a b\nrules\n  a >= 1 -> a' = a - 1, b' = b + 1;\ninit a = 1, b = 0\ntarget b >= 2\n",
     nullptr, "--translated --i-single", nullptr, nullptr, 2},
    {"witness_of_a_nets_translation", "translated.spec",
     "vars a b\nrules\n  a >= 1 -> a' = a - 1, b' = b + 1;\ninit a = 1, b = 0\ntarget b >= 2\n",
     nullptr, "--translated --mode B", nullptr, nullptr, 0},
};

TEST_F(SmtlibNamedCases, TheCheckerAndBothSolversAgree)
{
    for (const named_case_t& c : named_cases) {
        const fs::path model = dir_ / c.model_name;
        std::ofstream(model) << c.model;
        std::string witness = c.witness ? c.witness : "";
        if (c.kestrel_options) {
            std::string options = c.kestrel_options;
            fs::path from = model;
            if (options.rfind("--translated ", 0) == 0) { // a witness of the net's translation
                options = options.substr(13);
                from = dir_ / "translation.tts";
                ASSERT_EQ(run("'" + std::string(KESTREL_BINARY) + "' --print-tts '" + from.string() + "' '" +
                              model.string() + "'"),
                          0);
                const std::string tts = read_file(from);
                const std::size_t at = tts.find("# target: ");
                ASSERT_NE(at, std::string::npos) << tts;
                options += " --target '" + tts.substr(at + 10, tts.find('\n', at) - at - 10) + "'";
            }
            witness = kestrel_on(from, options);
            ASSERT_NE(witness, "") << c.name;
        }
        if (c.from) {
            const std::size_t at = witness.find(c.from);
            ASSERT_NE(at, std::string::npos) << c.name << "\n" << witness;
            witness.replace(at, std::string(c.from).size(), c.to);
        }
        expect_solvers_agree(c.name, model, witness, c.checker_status);
    }
}

// The export asks its stop condition before each obligation and in its long
// loops: once it holds, no further obligation is written and the export
// ends with smt_stopped; kestrel-check --smtlib then writes no file.
TEST_F(SmtlibNamedCases, AStopConditionEndsTheExportBetweenObligations)
{
    const tts_system_t sys = parse_tts_text("2 2\n0 0 -> 0 1\n0 1 -> 1 0\n1 0 ~> 0 1\n");
    const witness_t w = parse_witness(
        "kestrel witness 1\ntarget 1|1\ninitial 0 0 many\nverdict safe\ninvariant 2\nstate 0| omega 0,1\n"
        "state 1| omega 0,1\nend\n");
    std::ostringstream all;
    const std::size_t total = write_tts_obligations(all, sys, w).obligations;
    ASSERT_GT(total, 3u);
    for (std::size_t allowed = 0; allowed < 3; ++allowed) {
        std::size_t asked = 0;
        std::ostringstream out;
        EXPECT_THROW(write_tts_obligations(out, sys, w, [&] { return asked++ >= allowed; }), smt_stopped);
        EXPECT_EQ(solver_batch::obligations_of(out.str()), allowed);
    }
    const petri_net_t net = parse_spec("vars a b\nrules\n  a >= 1 -> a' = a - 1, b' = b + 1;\ninit a = 1, b = 0\n"
                                      "target b >= 2\n");
    std::istringstream in("kestrel net certificate 1\nverdict safe\nbasis 1\nmarking b=2\nend\n");
    const net_certificate_t c = read_net_certificate(in);
    std::ostringstream out;
    EXPECT_THROW(write_net_certificate_obligations(out, net, c, [] { return true; }), smt_stopped);
    EXPECT_EQ(solver_batch::obligations_of(out.str()), 0u);
    const fs::path model = dir_ / "stop.tts", witness = dir_ / "stop.w", smt = dir_ / "stop.smt2";
    std::ofstream(model) << "2 2\n0 0 -> 0 1\n0 1 -> 1 0\n1 0 ~> 0 1\n";
    std::ofstream(witness) << "kestrel witness 1\ntarget 1|1\ninitial 0 0 many\nverdict safe\ninvariant 2\n"
                              "state 0| omega 0,1\nstate 1| omega 0,1\nend\n";
    EXPECT_EQ(smtlib_main("kestrel-check", smt.string(), model.string(), witness.string(), [] { return true; }), 1);
    EXPECT_FALSE(fs::exists(smt));
    EXPECT_EQ(smtlib_main("kestrel-check", smt.string(), model.string(), witness.string()), 0);
    EXPECT_EQ(solver_batch::obligations_of(read_file(smt)), total);
}

} // namespace

namespace {

// Obligations that share a large definition are written a few to one
// check-sat, the disjunction of their cases: each solver answers it as
// holding exactly when every member holds, and the definition is written
// far fewer times than there are members.
TEST_F(SmtlibNamedCases, GroupedObligationsHoldExactlyWhenEachMemberDoes)
{
    const auto write = [](std::ostream& os, int failing) {
        smt_writer out(os, {"grouped obligations"});
        out.variable("n0");
        out.variable("n1");
        std::vector<std::string> cases; // n0 >= 2k and n1 >= k for some k below 300
        for (int k = 0; k < 300; ++k)
            cases.push_back(
                smt_and({smt_op(">=", "x0", std::to_string(2 * k)), smt_op(">=", "x1", std::to_string(k))}));
        out.definition("big", smt_define("big", {"x0", "x1"}, smt_or(cases)));
        std::vector<smt_member_t> members;
        for (int i = 0; i < 40; ++i) // n0 = i, n1 = 0 lies in big (k = 0): unsat unless `failing`
            members.push_back({"member " + std::to_string(i),
                               {smt_op("=", "n0", std::to_string(i)), smt_op("=", "n1", "0"),
                                i == failing ? "true" : smt_not(smt_call("big", {"n0", "n1"}))}});
        out.members("", members);
        return out.counts().obligations;
    };
    for (const int failing : {-1, 0, 17, 39}) {
        const fs::path file = dir_ / "grouped.smt2";
        std::size_t obligations = 0;
        {
            std::ofstream f(file);
            obligations = write(f, failing);
        }
        const std::string text = read_file(file);
        EXPECT_LT(obligations, 10u) << text.substr(0, 2000);
        std::size_t definitions = 0;
        for (std::size_t at = text.find("(define-fun big"); at != std::string::npos;
             at = text.find("(define-fun big", at + 1))
            ++definitions;
        EXPECT_EQ(definitions, obligations);
        for (const smt_solvers::solver_t& s : smt_solvers::all)
            EXPECT_EQ(smt_solvers::contrary(s, file).empty(), failing < 0) << s.name << ", failing member " << failing;
    }
}

} // namespace

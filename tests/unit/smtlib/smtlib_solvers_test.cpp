// The obligations that kestrel-check --smtlib writes, decided by z3 and by
// cvc5 on generated systems and nets (sweeps):
// - every witness that kestrel writes (runs, basis certificates with their
//   transit states and ruled groups, invariants, relaxation certificates;
//   runs and certificates of nets in the nets' own terms) gets from both
//   solvers, for every obligation, the answer that means it holds;
// - every witness tampered so that the checker rejects it (a run step
//   altered; a basis state, invariant state or basis marking dropped; a
//   weight changed or dropped; a ruled state or marking dropped; the empty
//   marking added to a net's basis) gets from both solvers, for some
//   obligation, the contrary answer; and a tampered witness the checker
//   still accepts gets the answers that mean it holds.
// Each kind of witness must occur, and must be tampered into a rejected
// one, somewhere in the full sweep; basis certificates with transit states
// and ruled groups come from a few converted benchmark nets.
#include "check/net_check.h"
#include "check/net_witness.h"
#include "check/tts_system.h"
#include "check/witness.h"
#include "check/witness_check.h"
#include "net_generator.h"
#include "netcert/net_certificate.h"
#include "netcert/net_certificate_check.h"
#include "oracle/generator.h"
#include "smt_solvers.h"
#include "smtlib/net_obligations.h"
#include "smtlib/tts_obligations.h"
#include "spec/spec_parser.h"
#include "sweep_scale.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p)
{
    std::ifstream in(p);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

class SmtlibSolvers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const smt_solvers::solver_t& s : smt_solvers::all)
            if (!smt_solvers::installed(s))
                GTEST_SKIP() << s.name << " is not installed (scripts/install-deps.sh installs it)";
        dir_ = fs::temp_directory_path() / ("kestrel_smtlib_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        if (!dir_.empty())
            fs::remove_all(dir_);
    }

    // Writes the obligations with `write` and asks both solvers; "" when
    // both answer every one as it holds, else the first contrary answer,
    // with the solver's name. `both` says whether the two agree on holding.
    std::string decide(const std::function<void(std::ostream&)>& write, bool& both)
    {
        const fs::path file = dir_ / "obligations.smt2";
        {
            std::ofstream out(file);
            write(out);
        }
        std::string first;
        std::size_t holding = 0;
        for (const smt_solvers::solver_t& s : smt_solvers::all) {
            const std::string why = smt_solvers::contrary(s, file);
            holding += why.empty();
            if (!why.empty() && first.empty())
                first = std::string(s.name) + ": " + why;
        }
        both = holding == 0 || holding == std::size(smt_solvers::all);
        return first;
    }

    // A tampered witness: the solvers must refute it exactly when the
    // checker does. Counts the refuted ones per kind.
    void expect_refuted_iff_rejected(const std::string& kind, const std::string& rejected,
                                     const std::function<void(std::ostream&)>& write, const std::string& context)
    {
        bool both = false;
        const std::string contrary = decide(write, both);
        EXPECT_TRUE(both) << kind << ": the solvers disagree: " << contrary << "\n" << context;
        if (rejected.empty()) {
            EXPECT_EQ(contrary, "") << kind << ": the checker accepts the tampered witness\n" << context;
            return;
        }
        EXPECT_NE(contrary, "") << kind << ": the solvers accept a witness the checker rejects (" << rejected
                                << ")\n"
                                << context;
        ++refuted_[kind];
    }

    fs::path dir_;
    std::map<std::string, unsigned> seen_, refuted_;
};

// The kestrel binary's witness for one problem; "" when the run ends
// without a verdict ("NO VERDICT: ...", e.g. a forward search alone that
// does not end within the time limit), and its last line when it ends
// otherwise without a witness.
std::string kestrel_witness(const fs::path& dir, const fs::path& model, const std::string& options)
{
    const fs::path w = dir / "witness.txt", out = dir / "out.txt";
    fs::remove(w);
    const std::string cmd = std::string(KESTREL_BINARY) + " --quiet -t 5 --witness '" + w.string() + "' " + options +
                            " '" + model.string() + "' > '" + out.string() + "' 2>&1";
    std::system(cmd.c_str());
    if (fs::exists(w))
        return read_file(w);
    const std::string said = read_file(out);
    return said.find("NO VERDICT: ") != std::string::npos ? "" : "no witness: " + said;
}

witness_t parse_witness(const std::string& text)
{
    std::istringstream in(text);
    return read_witness(in);
}

const char* kind_of(const witness_t& w)
{
    return w.verdict == witness_verdict_t::unsafe ? "run"
           : w.has_relaxation                     ? "relaxation"
           : w.has_invariant                      ? "invariant"
                                                  : "basis";
}

// Tampered copies of a witness of a system, each with what was done.
std::vector<std::pair<std::string, witness_t>> tampered(const tts_system_t& sys, const witness_t& w, unsigned seed)
{
    std::vector<std::pair<std::string, witness_t>> out;
    if (w.verdict == witness_verdict_t::unsafe && !w.steps.empty()) {
        witness_t x = w;
        witness_step_t& step = x.steps[seed % x.steps.size()];
        const tts_transition_t& t = sys.transitions[seed % sys.transitions.size()];
        if (t.line != step.line) {
            step.line = t.line;
            step.transition = transition_text(t);
            out.emplace_back("a step's transition replaced", x);
        }
    }
    if (!w.basis.empty()) {
        witness_t x = w;
        x.basis.erase(x.basis.begin() + static_cast<std::ptrdiff_t>(seed % x.basis.size()));
        out.emplace_back("a basis state dropped", x);
    }
    if (!w.invariant.empty()) {
        witness_t x = w;
        x.invariant.erase(x.invariant.begin() + static_cast<std::ptrdiff_t>(seed % x.invariant.size()));
        out.emplace_back("an invariant state dropped", x);
    }
    for (std::size_t g = 0; g < w.ruled.size(); ++g) {
        if (!w.ruled[g].states.empty()) {
            witness_t x = w;
            x.ruled[g].states.pop_back();
            out.emplace_back("a ruled state dropped", x);
        }
        for (std::size_t k = 0; k < w.ruled[g].stages.size(); ++k)
            if (!w.ruled[g].stages[k].weights.empty()) {
                witness_t x = w;
                auto& weights = x.ruled[g].stages[k].weights;
                weights[seed % weights.size()].second += 1;
                out.emplace_back("a ruled group's weight raised", x);
            }
    }
    if (w.has_relaxation)
        for (std::size_t k = 0; k < w.relaxation.size(); ++k)
            if (!w.relaxation[k].weights.empty()) {
                witness_t raised = w, dropped = w;
                auto& weights = raised.relaxation[k].weights;
                weights[seed % weights.size()].second += 1;
                out.emplace_back("a weight raised", raised);
                auto& fewer = dropped.relaxation[k].weights;
                fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(seed % fewer.size()));
                if (!fewer.empty())
                    out.emplace_back("a weight dropped", dropped);
            }
    return out;
}

TEST_F(SmtlibSolvers, ConfirmWitnessesOfGeneratedSystemsAndRefuteTamperedOnes)
{
    const sweep::scale_t scale = sweep::scale();
    const std::uint32_t systems = 160;
    // The options vary the kind of witness: the relaxation decides at once
    // (in lockstep it is asked before the searches, instead of racing the
    // forward search), the forward search leaves an invariant, the backward
    // search a basis.
    const char* const modes[] = {"--mode C --deterministic", "--mode F --relax off", "--mode B --relax off", "--mode B"};
    for (std::uint32_t seed = 1; seed <= systems; ++seed) {
        if (!scale.takes(seed - 1))
            continue;
        const oracle::Case c = oracle::generate_case(seed);
        const fs::path model = dir_ / "model.tts";
        std::ofstream(model) << c.tts;
        const std::string options = std::string(modes[seed % 4]) + " --target '" + c.target_text + "' --i-shared " +
                                    std::to_string(c.i_shared) + " --i-local " + std::to_string(c.i_local) +
                                    (c.single ? " --i-single" : "");
        const std::string text = kestrel_witness(dir_, model, options);
        const std::string context = "seed " + std::to_string(seed) + " (" + options + ")\n" + c.tts + "\n" + text;
        ASSERT_NE(text.rfind("no witness: ", 0), 0u) << context;
        if (text.empty())
            continue;
        const tts_system_t sys = parse_tts_text(c.tts);
        const witness_t w = parse_witness(text);
        ++seen_[kind_of(w)];
        bool both = false;
        EXPECT_EQ(decide([&](std::ostream& out) { write_tts_obligations(out, sys, w); }, both), "") << context;
        for (const auto& [what, x] : tampered(sys, w, seed))
            expect_refuted_iff_rejected(std::string(kind_of(w)) + ", " + what, check_witness(sys, x),
                                        [&](std::ostream& out) { write_tts_obligations(out, sys, x); },
                                        context + "\ntampered: " + what);
    }
    std::cout << "[ smtlib ] witnesses:";
    for (const auto& [kind, n] : seen_)
        std::cout << " " << kind << " " << n;
    std::cout << "; refuted tampered:";
    for (const auto& [kind, n] : refuted_)
        std::cout << " " << kind << " " << n;
    std::cout << std::endl;
    if (scale.full())
        for (const char* kind : {"run", "relaxation", "invariant", "basis"}) {
            EXPECT_GT(seen_[kind], 0u) << kind;
            bool refuted = false;
            for (const auto& [what, n] : refuted_)
                refuted = refuted || (what.rfind(kind, 0) == 0 && n > 0);
            EXPECT_TRUE(refuted) << "no tampered " << kind << " was refuted";
        }
}

// Basis certificates with transit shared states and ruled groups come from
// the converted benchmark nets (the generated systems rarely need either):
// the same as above on a few of them, read in place.
TEST_F(SmtlibSolvers, ConfirmTransitAndRuledCertificatesOfSharedModels)
{
    const fs::path models = KESTREL_MODELS_DIR "/mist";
    if (!fs::exists(models))
        GTEST_SKIP() << "no models under " << models;
    const sweep::scale_t scale = sweep::scale();
    const char* const names[] = {"BroadcastProtocols/german", "BroadcastProtocols/consprod",
                                 "PN/extendedread-write-smallconsts"};
    unsigned transit = 0, ruled = 0;
    for (std::size_t i = 0; i < std::size(names); ++i) {
        if (!scale.takes(i))
            continue;
        const char* const name = names[i];
        const fs::path model = models / (std::string(name) + ".tts");
        const std::string header = read_file(model);
        const std::size_t at = header.find("# target: ");
        ASSERT_NE(at, std::string::npos) << model;
        const std::string target = header.substr(at + 10, header.find(' ', at + 10) - at - 10);
        const std::string text = kestrel_witness(dir_, model, "--mode B --target '" + target + "'");
        const std::string context = std::string(name) + "\n" + text.substr(0, 2000);
        ASSERT_NE(text.rfind("no witness: ", 0), 0u) << context;
        if (text.empty())
            continue;
        const tts_system_t sys = read_tts_file(model.string());
        const witness_t w = parse_witness(text);
        transit += !w.transit.empty();
        ruled += !w.ruled.empty();
        bool both = false;
        EXPECT_EQ(decide([&](std::ostream& out) { write_tts_obligations(out, sys, w); }, both), "") << context;
        for (const auto& [what, x] : tampered(sys, w, static_cast<unsigned>(text.size())))
            expect_refuted_iff_rejected(std::string(name) + ", " + what, check_witness(sys, x),
                                        [&](std::ostream& out) { write_tts_obligations(out, sys, x); },
                                        context + "\ntampered: " + what);
    }
    std::cout << "[ smtlib ] shared models: " << transit << " with transit states, " << ruled
              << " with ruled groups; refuted tampered:";
    for (const auto& [kind, n] : refuted_)
        std::cout << " " << kind << " " << n;
    std::cout << std::endl;
    if (scale.full()) {
        EXPECT_GT(transit, 0u);
        EXPECT_GT(ruled, 0u);
        EXPECT_FALSE(refuted_.empty());
    }
}

std::vector<std::pair<std::string, net_certificate_t>> tampered(const net_certificate_t& c, unsigned seed)
{
    std::vector<std::pair<std::string, net_certificate_t>> out;
    if (!c.basis.empty()) {
        net_certificate_t x = c;
        x.basis.erase(x.basis.begin() + static_cast<std::ptrdiff_t>(seed % x.basis.size()));
        out.emplace_back("a basis marking dropped", x);
    }
    net_certificate_t empty_added = c; // the empty marking lies below every initial marking
    empty_added.basis.emplace_back();
    out.emplace_back("the empty marking added", empty_added);
    for (std::size_t g = 0; g < c.ruled.size(); ++g) {
        if (!c.ruled[g].markings.empty()) {
            net_certificate_t x = c;
            x.ruled[g].markings.pop_back();
            out.emplace_back("a ruled marking dropped", x);
        }
        for (std::size_t k = 0; k < c.ruled[g].stages.size(); ++k)
            if (!c.ruled[g].stages[k].weighed.empty()) {
                net_certificate_t x = c;
                auto& weights = x.ruled[g].stages[k].weighed;
                weights[seed % weights.size()].second += 1;
                out.emplace_back("a weight raised", x);
            }
    }
    return out;
}

TEST_F(SmtlibSolvers, ConfirmNetEvidenceInTheNetsTermsAndRefuteTamperedOnes)
{
    const sweep::scale_t scale = sweep::scale();
    const std::uint32_t nets = 150;
    for (std::uint32_t seed = 1; seed <= nets; ++seed) {
        if (!scale.takes(seed - 1))
            continue;
        const std::string spec_text = net_generator(seed).text();
        const fs::path model = dir_ / "net.spec";
        std::ofstream(model) << spec_text;
        const char* mode = seed % 2 ? "--mode C" : "--mode B";
        const std::string text = kestrel_witness(dir_, model, mode);
        const std::string context = "seed " + std::to_string(seed) + " (" + mode + ")\n" + spec_text + "\n" + text;
        ASSERT_NE(text.rfind("no witness: ", 0), 0u) << context;
        if (text.empty())
            continue;
        const spec_net_t net = parse_spec(spec_text);
        std::istringstream in(text);
        bool both = false;
        if (text.rfind(net_witness_magic, 0) == 0) {
            const net_witness_t w = read_net_witness(in);
            ++seen_["net run"];
            EXPECT_EQ(decide([&](std::ostream& out) { write_net_run_obligations(out, net, w); }, both), "") << context;
            const spec_rule_t& other = net.rules[seed % net.rules.size()];
            if (w.rules.empty() || other.line == w.rules[seed % w.rules.size()])
                continue;
            net_witness_t x = w;
            x.rules[seed % x.rules.size()] = other.line;
            expect_refuted_iff_rejected("net run, a rule replaced", check_net_witness(net, x),
                                        [&](std::ostream& out) { write_net_run_obligations(out, net, x); },
                                        context);
            continue;
        }
        ASSERT_EQ(text.rfind(net_certificate_magic, 0), 0u) << "a safe net without a certificate over its places\n"
                                                            << context;
        const net_certificate_t c = read_net_certificate(in);
        const bool basis = !c.basis.empty();
        ++seen_[basis ? "net basis" : "net weights"];
        EXPECT_EQ(decide([&](std::ostream& out) { write_net_certificate_obligations(out, net, c); }, both), "")
            << context;
        for (const auto& [what, x] : tampered(c, seed))
            expect_refuted_iff_rejected(std::string(basis ? "net basis, " : "net weights, ") + what,
                                        check_net_certificate(net, x),
                                        [&](std::ostream& out) { write_net_certificate_obligations(out, net, x); },
                                        context + "\ntampered: " + what);
    }
    std::cout << "[ smtlib ] net witnesses:";
    for (const auto& [kind, n] : seen_)
        std::cout << " " << kind << " " << n;
    std::cout << "; refuted tampered:";
    for (const auto& [kind, n] : refuted_)
        std::cout << " " << kind << " " << n;
    std::cout << std::endl;
    if (scale.full())
        for (const char* kind : {"net run", "net basis", "net weights"}) {
            EXPECT_GT(seen_[kind], 0u) << kind;
            bool refuted = false;
            for (const auto& [what, n] : refuted_)
                refuted = refuted || (what.rfind(kind, 0) == 0 && n > 0);
            EXPECT_TRUE(refuted) << "no tampered " << kind << " was refuted";
        }
}

} // namespace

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
// - The same, systematically: every witness of generated systems, of
//   generated nets' translations (basis certificates with transit shared
//   states and ruled groups) and of generated nets in their own terms is
//   tampered item by item (tamper_tts.h, tamper_net.h), at least 1,000
//   copies of every kind in the full sweep; each solver must refute exactly
//   the copies the checker rejects (solver_batch.h decides them in batches).
// The named cases, which run the programs on files as written, are in
// smtlib_named_cases_test.cpp.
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
#include "smtlib_fixture.h"
#include "smtlib/net_obligations.h"
#include "smtlib/smtlib_export.h"
#include "smtlib/tts_obligations.h"
#include "solver_batch.h"
#include "spec/spec_parser.h"
#include "spec/spec_translate.h"
#include "sweep_scale.h"
#include "tamper_net.h"
#include "tamper_tts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using smtlib_test::kestrel_witness;
using smtlib_test::parse_witness;
using smtlib_test::read_file;
using smtlib_test::SmtlibSolvers;
namespace fs = std::filesystem;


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
    report_kinds("witnesses", {"run", "relaxation", "invariant", "basis"}, scale.full());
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
        const petri_net_t net = parse_spec(spec_text);
        std::istringstream in(text);
        bool both = false;
        if (text.rfind(net_witness_magic, 0) == 0) {
            const net_witness_t w = read_net_witness(in);
            ++seen_["net run"];
            EXPECT_EQ(decide([&](std::ostream& out) { write_net_run_obligations(out, net, w); }, both), "") << context;
            const petri_transition_t& other = net.transitions[seed % net.transitions.size()];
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
    report_kinds("net witnesses", {"net run", "net basis", "net weights"}, scale.full());
}

// One tampered witness: its kind, how it was tampered, the checker's
// reason to reject it ("" when it confirms it) and its export.
struct tampered_t {
    std::string kind, what, rejected, smt;
    std::size_t base = 0; // which witness it was made from
};

// The witnesses the tampered ones are made from, with what a failure shows.
struct base_t {
    std::string kind, context;
};

// Witnesses of generated systems, of generated nets' translations and of
// generated nets in their own terms, each tampered item by item
// (tamper_tts.h, tamper_net.h); the checker (the functions kestrel-check
// runs) and the export of each copy as kestrel-check --smtlib writes it.
class TamperedEvidence
{
public:
    TamperedEvidence(const fs::path& dir, const sweep::scale_t& scale) : dir_(dir), scale_(scale) {}

    void systems(std::uint32_t count)
    {
        // The relaxation decides at once in lockstep (before the searches),
        // the forward search leaves an invariant, the backward one a basis.
        const char* const modes[] = {"--mode C --deterministic", "--mode F --relax off", "--mode B --relax off",
                                     "--mode B"};
        for (std::uint32_t seed = 1; seed <= count; ++seed) {
            if (!scale_.takes(seed - 1))
                continue;
            const oracle::Case c = oracle::generate_case(seed);
            const fs::path model = dir_ / "model.tts";
            std::ofstream(model) << c.tts;
            const tts_system_t sys = parse_tts_text(c.tts);
            for (const char* mode : modes) {
                const std::string options = std::string(mode) + " --target '" + c.target_text + "' --i-shared " +
                                            std::to_string(c.i_shared) + " --i-local " + std::to_string(c.i_local) +
                                            (c.single ? " --i-single" : "");
                const std::string text = kestrel_witness(dir_, model, options);
                ASSERT_NE(text.rfind("no witness: ", 0), 0u) << text;
                if (!text.empty())
                    tts_witness(sys, parse_witness(text), nullptr,
                                "system seed " + std::to_string(seed) + " (" + options + ")\n" + c.tts + "\n" + text);
            }
        }
    }

    // The translations of generated nets, searched backward: basis
    // certificates with transit shared states (a rule's chain) and ruled
    // groups, checked as witnesses of the .spec net (for its own problem).
    void translations(std::uint32_t count)
    {
        for (std::uint32_t seed = 1; seed <= count; ++seed) {
            if (!scale_.takes(seed - 1))
                continue;
            const std::string spec_text = net_generator(seed).text();
            const petri_net_t net = parse_spec(spec_text);
            std::ostringstream tts;
            write_spec_tts(tts, net, translate_spec(net));
            const fs::path model = dir_ / "translated.tts";
            std::ofstream(model) << tts.str();
            const witness_problem_t problem = spec_witness_problem(net);
            const std::string text =
                kestrel_witness(dir_, model, "--mode B --target '" + state_text(problem.target) + "'");
            ASSERT_NE(text.rfind("no witness: ", 0), 0u) << text;
            if (!text.empty())
                tts_witness(parse_tts_text(tts.str()), parse_witness(text), &problem,
                            "translated net seed " + std::to_string(seed) + "\n" + spec_text + "\n" + text);
        }
    }

    void nets(std::uint32_t count)
    {
        for (std::uint32_t seed = 1; seed <= count; ++seed) {
            if (!scale_.takes(seed - 1))
                continue;
            const std::string spec_text = net_generator(seed).text();
            const fs::path model = dir_ / "net.spec";
            std::ofstream(model) << spec_text;
            for (const char* mode : {"--mode C", "--mode B"}) {
                const std::string text = kestrel_witness(dir_, model, mode);
                ASSERT_NE(text.rfind("no witness: ", 0), 0u) << text;
                if (!text.empty())
                    net_evidence(parse_spec(spec_text), text,
                                 "net seed " + std::to_string(seed) + " (" + mode + ")\n" + spec_text + "\n" + text);
            }
        }
    }

    const std::vector<tampered_t>& cases() const { return cases_; }
    const std::vector<base_t>& bases() const { return bases_; }

private:
    // At most `per_base` copies of one witness (half as many of the kinds
    // that generated systems give most often), a fixed choice among them
    // (shuffled by the witness's number), so that a long run does not
    // outweigh the rest.
    template <class Copies>
    Copies chosen(Copies all) const
    {
        std::mt19937 rng(static_cast<std::uint32_t>(bases_.size()));
        std::shuffle(all.begin(), all.end(), rng);
        const std::string& kind = bases_.back().kind;
        const std::size_t most = kind == "run" || kind == "relaxation" ? per_base / 2 : per_base;
        if (all.size() > most)
            all.resize(most);
        return all;
    }
    static constexpr std::size_t per_base = 40;

    static const char* tts_kind(const witness_t& w)
    {
        if (w.verdict == witness_verdict_t::unsafe)
            return "run";
        if (w.has_relaxation)
            return "relaxation";
        if (w.has_invariant)
            return "invariant";
        return w.transit.empty() && w.ruled.empty() ? "basis" : "basis with transit or ruled";
    }

    // With `answers`, a witness of a net's translation, which must answer
    // the net's problem (as kestrel-check on the .spec file asks).
    void tts_witness(const tts_system_t& sys, const witness_t& w, const witness_problem_t* answers,
                     const std::string& context)
    {
        bases_.push_back({tts_kind(w), context});
        for (const auto& [what, tampered] : chosen(tamper_tts::copies(sys, w))) {
            std::ostringstream text;
            write_witness(text, tampered);
            witness_t x;
            try {
                std::istringstream in(text.str());
                x = read_witness(in);
            } catch (const std::runtime_error&) {
                continue; // no witness file says this
            }
            std::string rejected = answers && !(x.problem == *answers) ? "it answers another problem" : "";
            if (rejected.empty())
                rejected = check_witness(sys, x);
            std::ostringstream smt;
            write_tts_obligations(smt, sys, x, smt_never_stop, answers);
            cases_.push_back({bases_.back().kind, what, rejected, smt.str(), bases_.size() - 1});
        }
    }

    void net_evidence(const petri_net_t& net, const std::string& text, const std::string& context)
    {
        std::istringstream in(text);
        if (text.rfind(net_witness_magic, 0) == 0) {
            bases_.push_back({"net run", context});
            for (const auto& [what, tampered] : chosen(tamper_net::run_copies(net, read_net_witness(in))))
                net_case(what, tampered, [&](std::istream& is, std::string& rejected, std::string& smt) {
                    const net_witness_t x = read_net_witness(is);
                    rejected = check_net_witness(net, x);
                    std::ostringstream out;
                    write_net_run_obligations(out, net, x);
                    smt = out.str();
                });
            return;
        }
        ASSERT_EQ(text.rfind(net_certificate_magic, 0), 0u) << "a safe net without a certificate over its places\n"
                                                            << context;
        bases_.push_back({"net certificate", context});
        for (const auto& [what, tampered] : chosen(tamper_net::certificate_copies(net, read_net_certificate(in))))
            net_case(what, tampered, [&](std::istream& is, std::string& rejected, std::string& smt) {
                const net_certificate_t x = read_net_certificate(is);
                rejected = check_net_certificate(net, x);
                std::ostringstream out;
                write_net_certificate_obligations(out, net, x);
                smt = out.str();
            });
    }

    // A tampered copy through its text, as a file would give it.
    template <class Evidence, class Decide>
    void net_case(const std::string& what, const Evidence& tampered, Decide decide)
    {
        std::ostringstream text;
        if constexpr (std::is_same_v<Evidence, net_witness_t>)
            write_net_witness(text, tampered);
        else
            write_net_certificate(text, tampered);
        tampered_t c{bases_.back().kind, what, "", "", bases_.size() - 1};
        try {
            std::istringstream in(text.str());
            decide(in, c.rejected, c.smt);
        } catch (const std::runtime_error&) {
            return; // no evidence file says this
        }
        cases_.push_back(std::move(c));
    }

    fs::path dir_;
    sweep::scale_t scale_;
    std::vector<base_t> bases_;
    std::vector<tampered_t> cases_;
};

// The solvers refute every tampered witness that the checker rejects (some
// obligation is answered otherwise than its status says) and confirm every
// one it accepts, each solver on its own. At least 1,000 tampered witnesses
// of every kind in the full sweep, both verdicts among them.
TEST_F(SmtlibSolvers, TamperedWitnessesOfEveryKindAnswerAsTheCheckerDoes)
{
    const sweep::scale_t scale = sweep::scale();
    TamperedEvidence evidence(dir_, scale);
    ASSERT_NO_FATAL_FAILURE(evidence.systems(160));
    ASSERT_NO_FATAL_FAILURE(evidence.translations(150));
    ASSERT_NO_FATAL_FAILURE(evidence.nets(150));
    const std::vector<tampered_t>& cases = evidence.cases();
    std::vector<std::string> exports;
    for (const tampered_t& c : cases)
        exports.push_back(c.smt);
    const solver_batch::answers_t answers = solver_batch::decide_all(exports, dir_);
    std::map<std::string, std::array<std::size_t, 3>> counts; // per kind: copies, rejected, mismatched
    std::size_t shown = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const tampered_t& c = cases[i];
        auto& n = counts[c.kind];
        ++n[0];
        n[1] += !c.rejected.empty();
        for (std::size_t s = 0; s < std::size(smt_solvers::all); ++s) {
            const std::string& contrary = answers[i][s].contrary;
            if (contrary.empty() != c.rejected.empty()) {
                ++n[2];
                if (shown++ < 10)
                    ADD_FAILURE() << c.kind << ", " << c.what << ": the checker "
                                  << (c.rejected.empty() ? "confirms it" : "rejects it (" + c.rejected + ")") << ", "
                                  << smt_solvers::all[s].name
                                  << (contrary.empty() ? " confirms every obligation" : " refutes " + contrary) << "\n"
                                  << evidence.bases()[c.base].context << "\n"
                                  << c.smt.substr(0, 4000);
            }
        }
    }
    std::cout << "[ smtlib ] tampered witnesses (copies, rejected by the checker, answered otherwise):";
    for (const auto& [kind, n] : counts)
        std::cout << "; " << kind << " " << n[0] << ", " << n[1] << ", " << n[2];
    std::cout << std::endl;
    for (const auto& [kind, n] : counts)
        EXPECT_EQ(n[2], 0u) << kind;
    if (scale.full())
        for (const char* kind : {"run", "basis", "basis with transit or ruled", "invariant", "relaxation", "net run",
                                 "net certificate"}) {
            EXPECT_GE(counts[kind][0], 1000u) << kind;
            EXPECT_GT(counts[kind][1], 0u) << kind << ": none rejected";
            EXPECT_LT(counts[kind][1], counts[kind][0]) << kind << ": none confirmed";
        }
}

} // namespace

// The evidence search and the evidence checker: on generated systems the
// search's verdict must match the independent checker's, whichever verdict
// it is told to expect, and its witness must pass the evidence checker (also
// after a round trip through the text format); the checker must reject every kind of broken witness; and the
// settlement must refuse a verdict that its evidence contradicts.
#include "check/tts_system.h"
#include "check/witness.h"
#include "check/witness_check.h"
#include "cli/verdict_evidence.h"
#include "evidence/forward_explorer.h"
#include "evidence/search_evidence.h"
#include "oracle/generator.h"
#include "oracle/oracle.h"
#include "run/output_files.h"
#include "sweep_scale.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace {

// The stop callback for searches that should run to their end; the settlement test passes one that
// returns true to see the opposite.
const std::function<bool()> never_stop = [] { return false; };

// Lets a test name just the engine results it cares about; the parts left out are empty, which
// gives the search nothing to start from there.
evidence_handover_t handover_of(std::vector<path_state_t> path = {}, std::vector<path_state_t> reached = {},
                                std::vector<global_state_t> backward = {})
{
    evidence_handover_t h;
    h.path = std::move(path);
    h.reached = std::move(reached);
    h.backward_states = std::move(backward);
    return h;
}

// Runs the search with at most a path handed over. `unsafe` is the verdict the search is told to
// expect, not one it has to return, so callers read the verdict from the witness. A path that
// turns out unusable is recorded as a test failure, but the witness is still returned.
std::optional<witness_t> search(const tts_system_t& sys, const witness_problem_t& p, bool unsafe,
                                std::vector<path_state_t> path = {})
{
    const std::optional<evidence_found_t> found =
        search_evidence(sys, p, unsafe, handover_of(std::move(path)), never_stop);
    if (!found)
        return std::nullopt;
    EXPECT_FALSE(found->path_unusable);
    return found->witness;
}

witness_problem_t problem_of(const oracle::Case& c)
{
    witness_problem_t p;
    // Parsed from the text, while the oracle is given c.target directly, so a disagreement between
    // the two forms of the target would show as differing verdicts.
    p.target = parse_state(c.target_text);
    p.i_shared = c.i_shared;
    p.i_local = c.i_local;
    p.single = c.single;
    return p;
}

// Anything the text format loses or alters turns up when the result is checked or compared with
// the original.
witness_t round_trip(const witness_t& w)
{
    std::stringstream text;
    write_witness(text, w);
    return read_witness(text);
}

TEST(EvidenceSearch, AgreesWithTheIndependentCheckerAndPassesTheEvidenceCheck)
{
    const sweep::scale_t scale = sweep::scale();
    const std::uint32_t systems = 20000;
    unsigned unsafe = 0, safe = 0;
    for (std::uint32_t seed = 1; seed <= systems; ++seed) {
        // Seeds start at 1 while the scale counts from 0. A skipped seed adds to neither verdict
        // count, so the shares at the end are measured against the systems taken.
        if (!scale.takes(seed - 1))
            continue;
        const oracle::Case c = oracle::generate_case(seed);
        const tts_system_t sys = parse_tts_text(c.tts);
        const witness_problem_t p = problem_of(c);
        // The oracle works on the generated system itself and the search on the parsed text of it,
        // so agreement covers the parser as well.
        const bool expected = oracle::backward_coverable(c.system, c.target, c.i_shared, c.i_local, c.single).coverable;
        const std::string context = "seed " + std::to_string(seed) + "\n" + c.tts + "target " + c.target_text;
        // Told the right verdict or the wrong one, the search finds the same.
        const std::optional<witness_t> w = search(sys, p, expected);
        const std::optional<witness_t> misled = search(sys, p, !expected);
        ASSERT_TRUE(w.has_value() && misled.has_value());
        ASSERT_EQ(w->verdict == witness_verdict_t::unsafe, expected) << context;
        ASSERT_EQ(misled->verdict, w->verdict) << context;
        // The misled witness is checked as it came from the search; the other one is checked below
        // after a round trip through text.
        EXPECT_EQ(check_witness(sys, *misled), "") << context;
        (expected ? unsafe : safe) += 1;
        // The forward search over concrete states finds runs only for
        // coverable targets, and on these small systems finds them soon.
        if (seed <= 300) {
            // An uncoverable target must give no run at all, so this comparison tests both
            // directions.
            const std::optional<witness_t> run = explore_forward(sys, p, 3000);
            EXPECT_EQ(run.has_value(), expected) << context;
            if (run) {
                EXPECT_EQ(check_witness(sys, round_trip(*run)), "") << context;
            }
        }
        const witness_t back = round_trip(*w);
        EXPECT_EQ(check_witness(sys, back), "") << context;
        EXPECT_EQ(back.problem, p) << context;
        // Each basis state costs a copy and a full check, so the test that none can be spared is
        // kept to certificates of at most eight states.
        if (w->verdict == witness_verdict_t::safe && w->basis.size() <= 8) {
            // Each state of a minimal certificate is needed: without it the
            // rest is not closed or misses the target.
            for (std::size_t i = 0; i < w->basis.size(); ++i) {
                witness_t fewer = *w;
                fewer.basis.erase(fewer.basis.begin() + static_cast<std::ptrdiff_t>(i));
                EXPECT_NE(check_witness(sys, fewer), "") << context << "\nwithout " << state_text(w->basis[i]);
            }
        }
        // A target that the initial state already covers needs no steps, and back() on an empty
        // list would be undefined.
        if (w->verdict == witness_verdict_t::unsafe && !w->steps.empty()) {
            // A last state other than the one the last step leads to.
            witness_t wrong_end = *w;
            // One more thread in local 0 leaves the target covered, so the rejection has to come
            // from comparing the recorded state with the one the step leads to.
            wrong_end.steps.back().state.locals.add(0);
            EXPECT_NE(check_witness(sys, wrong_end), "") << context;
        }
    }
    // The generator yields both verdicts in quantity: over 15% each.
    const std::uint64_t taken = scale.share(systems);
    std::cout << "[ evidence ] " << taken << " of " << systems << " systems (scale " << scale.text() << "): "
              << unsafe << " unsafe, " << safe << " safe" << std::endl;
    // Whole-number form of unsafe / taken > 3 / 20. With all 20000 systems taken, each verdict
    // needs more than 3000 of them.
    EXPECT_GT(unsafe * 20u, taken * 3u);
    EXPECT_GT(safe * 20u, taken * 3u);
}

// A small lock with a race, and the witnesses the search gives for it.
const char* const racy_lock = "2 4\n"
                              "0 0 -> 0 1\n"
                              "0 1 -> 0 3\n"
                              "0 3 -> 1 2\n"
                              "1 3 -> 1 2\n"
                              "1 2 -> 0 0\n"
                              "0 2 +> 0 2 # a thread in the critical section may start another\n"
                              "1 0 ~> 1 1\n";

// The search is told to expect unsafe for every target, including 0|1,1,1 with a single starting
// thread, where it has to answer safe. The tampering tests rely on getting a run for one target
// and a certificate for the other.
witness_t racy_witness(const std::string& target, bool single)
{
    witness_problem_t p;
    p.target = parse_state(target);
    p.single = single;
    const std::optional<witness_t> w = search(parse_tts_text(racy_lock), p, true);
    EXPECT_TRUE(w.has_value());
    return *w;
}

struct tamper_case_t {
    const char* name;
    const char* target;
    std::function<void(witness_t&)> tamper;
    // An empty text asks for a rejection of whatever kind, since it is found in every string.
    const char* reason; // a part of the checker's reason
};

TEST(EvidenceChecker, RejectsBrokenWitnesses)
{
    const tts_system_t sys = parse_tts_text(racy_lock);
    // The untouched witnesses have to pass first; otherwise a rejection below could come from
    // something other than the tampering.
    ASSERT_EQ(check_witness(sys, racy_witness("1|2,2", false)), "");
    ASSERT_EQ(check_witness(sys, racy_witness("0|1,1,1", true)), "");
    // The certificate cases edit w.basis, which has a meaning only if this witness is a safe one.
    ASSERT_EQ(racy_witness("0|1,1,1", true).verdict, witness_verdict_t::safe);

    const std::vector<tamper_case_t> cases = {
        {"unknown line", "1|2,2", [](witness_t& w) { w.steps[0].line = 99; }, "no transition on that line"},
        {"other text", "1|2,2", [](witness_t& w) { w.steps[0].transition = "0 0 -> 0 3"; }, "the line holds"},
        {"step not enabled", "1|2,2",
         [](witness_t& w) {
             w.steps[0].line = 6;
             w.steps[0].transition = "1 2 -> 0 0";
         },
         "is not enabled in 0|0,0"},
        {"wrong state", "1|2,2", [](witness_t& w) { w.steps[1].state.locals.add(3); }, "leads from"},
        {"too few threads", "1|2,2",
         [](witness_t& w) {
             // The thread count and the start are cut down together, so the start itself stays
             // valid. The first step then leads from 0|0 to 0|1, while the witness still records
             // 0|0,1.
             w.threads = 1;
             w.start.locals = {w.start.locals.begin()->local}; // its first thread
         },
         "step 1"},
        {"start not initial", "1|2,2", [](witness_t& w) {
             // Taking one thread out and putting one back keeps the number of threads, so only the
             // place of the thread is wrong.
             w.start.locals.remove(w.start.locals.begin()->local); // the first thread moved to 1
             w.start.locals.add(1);
         }, "not the initial state"},
        {"run cut short", "1|2,2", [](witness_t& w) { w.steps.pop_back(); }, "does not cover the target"},
        {"step skipped", "1|2,2", [](witness_t& w) { w.steps.erase(w.steps.begin()); }, "step 1"},
        {"single with two threads", "1|2,2", [](witness_t& w) { w.problem.single = true; }, "one thread"},
        {"another target", "1|2,2", [](witness_t& w) { w.problem.target = parse_state("1|2,2,2"); },
         "does not cover the target"},
        {"target out of range", "1|2,2", [](witness_t& w) { w.problem.target.shared = 2; }, "out of range"},
        {"certificate without the target", "0|1,1,1",
         [](witness_t& w) { w.problem.target = parse_state("0|"); }, "below the target"},
        {"certificate holding an initial state", "0|1,1,1",
         [](witness_t& w) { w.basis.push_back(parse_state("0|0")); }, "below an initial state"},
        {"certificate not closed", "0|1,1,1", [](witness_t& w) { w.basis.pop_back(); }, ""},
        {"certificate for a reachable target", "1|2,2",
         [](witness_t& w) {
             w.verdict = witness_verdict_t::safe;
             w.basis = {parse_state("1|2,2")};
         },
         "not closed under predecessors"},
    };
    for (const tamper_case_t& tc : cases) {
        // Each case gets a fresh witness, so tampering does not add up. The single start goes with
        // the safe target only.
        witness_t w = racy_witness(tc.target, std::string(tc.target) == "0|1,1,1");
        tc.tamper(w);
        const std::string reason = check_witness(sys, w);
        // Needed besides the search for the reason: the case with an empty reason would pass the
        // next check even if the witness were accepted.
        EXPECT_NE(reason, "") << tc.name;
        EXPECT_NE(reason.find(tc.reason), std::string::npos) << tc.name << ": " << reason;
    }
}

// A lock that one thread at a time takes and leaves for good, and an
// invariant of it: any number waiting (0) or done (2), at most one inside.
const char* const one_at_a_time = "2 3\n"
                                  "0 0 -> 1 1\n"
                                  "1 1 -> 0 2\n";

witness_t lock_invariant()
{
    std::istringstream text("kestrel witness 1\ntarget 1|1,1\ninitial 0 0 many\nverdict safe\ninvariant 2\n"
                            "state 0| omega 0,2\nstate 1|1 omega 0,2\nend\n");
    return read_witness(text);
}

// Recasts the invariant as the reached states an engine would hand over, with the unbounded locals
// kept so that the search can treat them as such.
std::vector<path_state_t> as_reached(const witness_t& w)
{
    std::vector<path_state_t> out;
    for (const omega_state_t& g : w.invariant)
        out.push_back({g.state.shared, g.state.locals, g.unbounded, -1});
    return out;
}

TEST(EvidenceChecker, ChecksInvariantsAndRejectsBrokenOnes)
{
    const tts_system_t sys = parse_tts_text(one_at_a_time);
    ASSERT_EQ(check_witness(sys, lock_invariant()), "");
    ASSERT_EQ(check_witness(sys, round_trip(lock_invariant())), "");
    const std::vector<std::pair<std::function<void(witness_t&)>, const char*>> cases = {
        {[](witness_t& w) { w.invariant.erase(w.invariant.begin()); }, "the initial states lie below no"},
        {[](witness_t& w) { w.invariant.pop_back(); }, "not closed under successors: line 2"},
        {[](witness_t& w) { w.invariant[1].state.locals = {}; }, "not closed under successors: line 2"},
        {[](witness_t& w) { w.invariant[0].unbounded = {2}; }, "the initial states lie below no"},
        {[](witness_t& w) { w.invariant.push_back({parse_state("1|1,1"), {}}); }, "covers the target"},
        {[](witness_t& w) { w.invariant[1].unbounded.push_back(3); }, "out of range"},
        {[](witness_t& w) { w.problem.single = true; w.invariant[0].unbounded = {2}; }, "the initial states"},
    };
    for (const auto& [tamper, reason] : cases) {
        witness_t w = lock_invariant();
        tamper(w);
        const std::string got = check_witness(sys, w);
        // An accepted witness gives an empty text, in which none of these reasons can be found, so
        // no separate test for a rejection is needed.
        EXPECT_NE(got.find(reason), std::string::npos) << "expected '" << reason << "', got '" << got << "'";
    }
}

TEST(EvidenceSearch, BuildsInvariantsFromReachedStatesAndFallsBackWhenTheyAreNotClosed)
{
    const tts_system_t sys = parse_tts_text(one_at_a_time);
    const witness_t inv = lock_invariant();
    evidence_handover_t engines = handover_of({}, as_reached(inv));
    std::optional<evidence_found_t> found = search_evidence(sys, inv.problem, false, engines, never_stop);
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(found->witness.has_invariant);
    // The flag tells whether the search had to drop the reached states, which the verdict alone
    // would not reveal.
    EXPECT_FALSE(found->reached_unusable);
    EXPECT_EQ(check_witness(sys, found->witness), "");

    // Without the state inside the lock, the closure adds it back.
    engines.reached.pop_back();
    found = search_evidence(sys, inv.problem, false, engines, never_stop);
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(found->witness.has_invariant);
    EXPECT_EQ(found->witness.invariant.size(), 2u);
    EXPECT_EQ(check_witness(sys, found->witness), "");

    // Reached states that cover the target are no invariant: the backward
    // search gives the certificate instead.
    engines.reached.push_back({1, {1, 1}, {}, -1});
    found = search_evidence(sys, inv.problem, false, engines, never_stop);
    ASSERT_TRUE(found.has_value());
    // Having dropped the reached states, the search must say so and still return a witness that
    // passes, now without an invariant.
    EXPECT_TRUE(found->reached_unusable);
    EXPECT_FALSE(found->witness.has_invariant);
    EXPECT_EQ(found->witness.verdict, witness_verdict_t::safe);
    EXPECT_EQ(check_witness(sys, found->witness), "");
}

TEST(EvidenceSearch, StartsFromBackwardStatesAndFallsBackWhenTheyLeadToAnInitialState)
{
    const tts_system_t sys = parse_tts_text(one_at_a_time);
    const witness_problem_t p = lock_invariant().problem;
    // 0|1 is not coverable (a thread is in 1 only while the shared state
    // is 1) and serves as a start; 1|1 is coverable and leads to an
    // initial state, so the search starts from the target alone instead.
    std::optional<evidence_found_t> found =
        search_evidence(sys, p, false, handover_of({}, {}, {parse_state("0|1")}), never_stop);
    ASSERT_TRUE(found.has_value());
    EXPECT_FALSE(found->backward_unusable);
    EXPECT_EQ(found->witness.verdict, witness_verdict_t::safe);
    EXPECT_EQ(check_witness(sys, found->witness), "");

    found = search_evidence(sys, p, false, handover_of({}, {}, {parse_state("1|1")}), never_stop);
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(found->backward_unusable);
    // That 1|1 is coverable says nothing about 1|1,1, so the poor start must not turn the verdict
    // into unsafe.
    EXPECT_EQ(found->witness.verdict, witness_verdict_t::safe);
    EXPECT_EQ(check_witness(sys, found->witness), "");
}

TEST(WitnessText, MalformedWitnessesAreReportedWithTheirLine)
{
    std::stringstream good;
    write_witness(good, racy_witness("1|2,2", false));
    // The cut and extended inputs below are made from this valid text. Dropping its last four
    // characters removes exactly "end" and its line break.
    const std::string text = good.str();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "the witness is empty"},
        {"# a comment only\n\n", "the witness is empty"},
        {"kestrel witness 2\n", "witness line 1: not a kestrel witness of format 1"},
        {"kestrel net witness 1\nverdict unsafe\n", "witness line 1: a run of a .spec net"},
        {text.substr(0, text.size() - 4), "missing \"end\""},
        {text + "state 0|\n", "text after \"end\""},
        {"kestrel witness 1\ntarget 1|x\n", "witness line 2: invalid local state"},
        {"kestrel witness 1\ntarget 1|2\ninitial 0 0 some\n", "\"many\" or \"single\""},
        {"kestrel witness 1\ntarget 1|2\ninitial 0 0 many\nverdict maybe\n", "\"unsafe\" or \"safe\""},
        {"kestrel witness 1\ntarget 1|2\ninitial 0 0 many\nverdict safe\nbasis 2\nstate 1|2\nend\n",
         "expected \"state\""},
        {"kestrel witness 1\ntarget 1|2\ninitial 0 0 many\nverdict safe\ninvariant 1\nstate 1|2 omega\nend\n",
         "[omega <l1,l2,...>]"},
        {"kestrel witness 1\ntarget 1|2\ninitial 0 0 many\nverdict safe\ninvariant 1\nstate 1|2 omega 3,3\nend\n",
         "listed twice"},
        {"kestrel witness 1\ntarget 1|2\ninitial 0 0 many\nverdict safe\nstates 1\n", "\"basis <n>\", \"invariant <n>\" or \"relaxation <n>\""},
    };
    for (const auto& [input, message] : cases) {
        std::istringstream in(input);
        try {
            read_witness(in);
            // Reached only when the reader returns normally, which is the failure here; an
            // exception of another type would also fail the test.
            ADD_FAILURE() << "accepted:\n" << input;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    // The unaltered text still reads and passes, so the cases above fail through their changes
    // alone.
    std::istringstream again(text);
    EXPECT_EQ(check_witness(parse_tts_text(racy_lock), read_witness(again)), "");
}

TEST(TtsText, KeepsLinesAndSpawnsAndRejectsWhatTheReaderRejects)
{
    const tts_system_t sys = parse_tts_text("# comment\n2 3 0 0 -> 1 1\n\n1 1 +> 0 2 extra tokens\n1 2 ~> 0 0#c\n");
    ASSERT_EQ(sys.transitions.size(), 3u);
    EXPECT_EQ(sys.transitions[0].line, 2u);
    EXPECT_EQ(sys.transitions[1].line, 4u);
    EXPECT_EQ(sys.transitions[1].kind, move_kind_t::spawn);
    // The text is rebuilt from the parsed transition, so the comment that directly follows the
    // last number is gone.
    EXPECT_EQ(transition_text(sys.transitions[2]), "1 2 ~> 0 0");
    // The first number bounds the shared states and the second the locals: with "2 3" the locals
    // are 0 to 2, so "0 3" is out of range. Tabs and carriage returns are refused as well.
    for (const char* bad : {"", "2\n", "2 3\n0 0 -> 1\n", "2 3\n0 0 => 1 1\n", "2 3\n0 3 -> 1 1\n",
                            "2 3\n0 0 -> 1 1\r\n", "2 3\n0\t0 -> 1 1\n", "0 3\n"})
        EXPECT_THROW(parse_tts_text(bad), std::runtime_error) << bad;
}

TEST(SettleEvidence, RefusesAVerdictItsEvidenceContradictsAndWritesTheWitness)
{
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("kestrel_evidence_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the settlement reads it.
    std::ofstream(dir / "racy.tts") << racy_lock;
    evidence_settings_t s;
    s.input_file = (dir / "racy.tts").string();
    s.problem.target = parse_state("1|2,2");
    s.witness_file = (dir / "w.txt").string();
    s.check = true;

    // The value in braces is the engines' verdict, true for a coverable target. The target 1|2,2
    // can be reached in this lock, so true is confirmed here and false is refused below.
    const evidence_outcome_t right = settle_evidence(s, {true}, {}, never_stop);
    EXPECT_EQ(right.status, evidence_outcome_t::confirmed) << right.message;
    std::ifstream written(s.witness_file);
    EXPECT_EQ(check_witness(parse_tts_text(racy_lock), read_witness(written)), "");

    // The contradiction has to be caught with the check turned off too, so it cannot rest on the
    // witness checker alone.
    for (bool check : {true, false}) {
        s.check = check;
        const evidence_outcome_t wrong = settle_evidence(s, {false}, {}, never_stop);
        EXPECT_EQ(wrong.status, evidence_outcome_t::failed);
        EXPECT_NE(wrong.message.find("the engines found the target not coverable"), std::string::npos)
            << wrong.message;
    }

    // Being told to stop is neither a confirmation nor a contradiction, so it has a status of its
    // own.
    const evidence_outcome_t stopped = settle_evidence(s, {true}, {}, [] { return true; });
    EXPECT_EQ(stopped.status, evidence_outcome_t::cut_short);

    // A witness that cannot be written is reported; the evidence stands.
    s.witness_file = (dir / "no" / "such" / "dir").string();
    testing::internal::CaptureStderr();
    // The loop has left s.check false, and only the write goes wrong here, because the directories
    // above the file do not exist.
    const evidence_outcome_t unwritten = settle_evidence(s, {true}, {}, never_stop);
    // Capturing ends right after the call, since the text is compared whole and other output on
    // stderr would spoil it.
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_EQ(unwritten.status, evidence_outcome_t::confirmed);
    const std::string message = "cannot write the witness to " + s.witness_file + " (No such file or directory)";
    EXPECT_EQ(reported, message + "\n");
    // back() needs at least one entry, so an empty list has to end the test here. Only the last
    // entry is compared, which leaves room for earlier failures.
    ASSERT_FALSE(write_failures().empty());
    EXPECT_EQ(write_failures().back(), message);
    fs::remove_all(dir);
}

} // namespace

// The .spec reader: a table of files it must refuse, each with the exact
// message naming the line; what it reads from a transfer rule; and the
// hand-written nets of tests/fixtures/spec, whose expected verdicts the
// independent checker must confirm on their translation.
#include "net_markings.h"
#include "oracle/oracle.h"
#include "spec/spec_parser.h"
#include "spec/spec_translate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The message of the first error of parsing and translating `text`; empty
// when both succeed.
std::string error_of(const std::string& text)
{
    // Parsing and translating share one expression, so a refusal from either step comes back the
    // same way. Only spec_error is caught: an exception of another type leaves this function and
    // fails the calling test instead of passing for a refusal.
    try {
        translate_spec(parse_spec(text));
    } catch (const spec_error& e) {
        return e.what();
    }
    return {};
}

// A net around `rules`, `init` and `target`, with places x, y, z.
std::string net_text(const std::string& rules, const std::string& init = "x = 0",
                     const std::string& target = "x >= 1")
{
    return "vars x y z\nrules\n" + rules + "\ninit " + init + "\ntarget " + target + "\n";
}

// One row of the refusal table. `what` only labels a failure, while `message` is compared in full,
// so rewording a message in the reader or the translation means changing its row here.
struct refusal_t {
    const char* what;
    std::string text;
    std::string message;
};

TEST(SpecReader, RefusesWhatCoverabilityCannotExpressAndMalformedFiles)
{
    const std::vector<refusal_t> cases = {
        {"zero test", net_text("x = 0 -> y' = y + 1;"),
         "line 3: \"x = ...\" in a guard is an equality test (a zero test), which coverability cannot express (only "
         "\"x >= c\")"},
        {"interval guard", net_text("x in [0, 2] -> y' = y + 1;"),
         "line 3: interval \"x in ...\" in a guard is an upper bound, which coverability cannot express (only \"x >= "
         "c\")"},
        {"upper bound", net_text("x <= 2 -> y' = y + 1;"),
         "line 3: comparison \"<=\" in a guard: only \"x >= c\" is supported"},
        {"reachability target", net_text("x >= 1 -> y' = y + 1;", "x = 1", "y = 1"),
         "line 5: \"y = ...\" in the target is a reachability target, which coverability cannot express (only \"y "
         ">= c\")"},
        {"assignment", net_text("x >= 1 -> y' = 1;"),
         "line 3: assignment \"y' = 1\" cannot be expressed (only \"y' = 0\", which changes nothing)"},
        {"negative assignment", net_text("x >= 1 -> y' = 0 - 1;"),
         "line 3: assignment \"y' = -1\" cannot be expressed (only \"y' = 0\", which changes nothing)"},
        {"updated twice, disagreeing", net_text("x >= 1 ->\n y' = y + x,\n x' = 0,\n y' = y - 1;"),
         "line 6: place \"y\" is updated twice in one rule with different constants"},
        {"added to two places", net_text("-> y' = y + x, z' = z + x, x' = 0;"),
         "line 3: the tokens of \"x\" are added to two places in one rule"},
        {"origin of two places, neither named", net_text("-> y' = x, z' = x;"),
         "line 3: the tokens of \"x\" are added to two places in one rule"},
        {"place subtracted", net_text("-> y' = y - x;"),
         "line 3: subtracting place \"x\" cannot be expressed (only constants may be subtracted)"},
        {"own place twice", net_text("-> y' = y + x + y;"),
         "line 3: place \"y\" is added twice in the update of \"y\""},
        {"transfer cycle", net_text("-> x' = y, y' = x;"),
         "line 3: the transfers of this rule form a cycle (through \"y\"), which is not supported"},
        {"longer transfer cycle", net_text("-> x' = y, y' = z, z' = x;"),
         "line 3: the transfers of this rule form a cycle (through \"y\"), which is not supported"},
        {"unknown place", net_text("w >= 1 -> x' = x + 1;"), "line 3: unknown place \"w\" (not declared in vars)"},
        {"place declared twice", "vars x x\nrules\ninit\ntarget x >= 1\n", "line 1: place \"x\" is declared twice"},
        {"empty file", "", "line 1: expected \"vars\", found the end of the file"},
        {"no init section", "vars x\nrules\nx >= 1 -> x' = x - 1;\ntarget x >= 1\n",
         "line 4: expected a rule or \"init\", found \"target\""},
        {"missing semicolon", "vars x\nrules\nx >= 1 -> x' = x - 1\ninit x = 1\ntarget x >= 2\n",
         "line 4: expected \",\" or \";\" after an update, found \"init\""},
        {"no cone", net_text("x >= 1 -> x' = x - 1;", "x = 1", ""),
         "line 6: the target has no cone (expected \"place >= c\", found the end of the file)"},
        {"constant too large", net_text("x >= 10000000 -> x' = x - 1;"),
         "line 3: constant 10000000 is too large (at most 1000000)"},
        {"translation too large", net_text("x >= 1000000 -> y' = y + 1;\nx >= 999999 -> z' = z + 1;\n"
                                           "y >= 1000000 -> z' = z + 1;"),
         "line 5: the translated system would have more than 4194304 shared states or transitions"},
        {"init twice", net_text("x >= 1 -> x' = x - 1;", "x = 1, x >= 2"), "line 4: place \"x\" is given twice in init"},
        {"init without comma", net_text("x >= 1 -> x' = x - 1;", "x = 1 y = 2"),
         "line 4: expected \",\" between initial values, found \"y\""},
        {"text after the target", net_text("x >= 1 -> x' = x - 1;", "x = 1", "x >= 2 ;"),
         "line 5: expected \"invariants\" or the end of the file, found \";\""},
        {"update before the arrow", net_text("x' = x + 1;"), "line 3: update of \"x\" before \"->\" (missing \"->\"?)"},
        {"control byte", net_text("x >= 1 -> x' = x - 1;\n\x01"), "line 4: expected a rule or \"init\", found a byte of value 1"},
    };
    // No expected message is empty, so a text that is wrongly accepted fails its row too. EXPECT
    // lets the remaining rows run after a failure.
    for (const refusal_t& c : cases)
        EXPECT_EQ(error_of(c.text), c.message) << c.what;
}

TEST(SpecReader, ReadsTransfersConstantsCommentsAndSkipsInvariants)
{
    const petri_net_t net = parse_spec("# a transfer net\nvars a b c\nrules\n"
                                      "a >= 2, a >= 1 -> # two guards on a\n"
                                      "  b' = b + a + c - 1 + 3, a' = 0, c' = 0;\n"
                                      "-> ;\n"
                                      "init a >= 1, b = 2\ntarget a >= 1 c >= 2, b >= 1\n"
                                      "invariants a = 1 @ anything goes here");
    // The order of declaration fixes the indices used below: a is 0, b is 1 and c is 2. This check
    // and the size checks that follow are ASSERTs where later lines index into the vectors.
    ASSERT_EQ(net.places, (std::vector<std::string>{"a", "b", "c"}));
    // The parser keeps the empty rule "-> ;" as a transition; only the translation drops it, which
    // the counts at the end show.
    ASSERT_EQ(net.transitions.size(), 2u);
    const petri_transition_t& r = net.transitions[0];
    EXPECT_EQ(r.line, 4u);
    // Both guards on a are kept as written and not merged into the stronger one.
    ASSERT_EQ(r.guards.size(), 2u);
    ASSERT_EQ(r.updates.size(), 3u);
    EXPECT_EQ(r.updates[0].line, 5u);
    EXPECT_EQ(r.updates[0].sources, (std::vector<unsigned>{0, 2})); // b keeps its tokens: no origin
    // The constants of one update are summed: -1 + 3 = 2.
    EXPECT_EQ(r.updates[0].constant, 2);
    // "a' = 0" names no other place, so it gives an update without sources.
    EXPECT_TRUE(r.updates[1].sources.empty());
    ASSERT_EQ(net.init.size(), 2u);
    EXPECT_TRUE(net.init[0].at_least);
    EXPECT_FALSE(net.init[1].at_least);
    EXPECT_EQ(net.init[1].count, 2u);
    // A comma joins conditions within one cone, and a condition that follows without a comma
    // starts a new cone. So "a >= 1 c >= 2, b >= 1" reads as the cone a >= 1 and the cone c >= 2,
    // b >= 1, with one and two atoms.
    ASSERT_EQ(net.cones.size(), 2u);
    EXPECT_EQ(net.cones[0].atoms.size(), 1u);
    EXPECT_EQ(net.cones[1].atoms.size(), 2u);

    // The rule without guards or updates changes nothing and is dropped; c
    // (unmentioned) may start with any number of tokens.
    const spec_tts_t tts = translate_spec(net);
    EXPECT_EQ(tts.rules_kept, 1u);
    EXPECT_EQ(tts.rules_noop, 1u);
    // The two are a, given as "a >= 1", and the unmentioned c, which is counted here as well as in
    // `unmentioned`. b has the exact value 2 and does not count.
    EXPECT_EQ(tts.parametric, 2u);
    EXPECT_EQ(tts.unmentioned, 1u);
}

// The checker receives the translation as written text and parses it with its own reader, so the
// writer is tested along with the translation.
bool translation_coverable(const petri_net_t& net)
{
    const spec_tts_t tts = translate_spec(net);
    std::stringstream written;
    write_spec_tts(written, net, tts);
    const oracle::System sys = oracle::parse_tts(written);
    // The target is passed as text too, hit before the bar and flag after it, and is parsed
    // against the system just read, so `sys` must exist first.
    const oracle::State target = oracle::parse_target(std::to_string(tts.hit) + "|" + std::to_string(tts.flag), sys);
    return oracle::backward_coverable(sys, target, 0, 0, false).coverable;
}

// One expected verdict serves both judges, the checker on the translation and the search on the
// net's markings.
struct reading_t {
    const char* what;
    std::string text;
    bool coverable;
};

// How a statement reads: the updated place keeps its own tokens whether or
// not it is named; every other place named is an origin that moves all its
// tokens there and ends empty; constants apply first, and a decrement needs
// its tokens before the rule. Each row's verdict holds on the translation
// (the independent checker) and on the net's own markings.
TEST(SpecReader, EveryStatementFormHasItsVerdictOnTheTranslationAndOnMarkings)
{
    // In the decrement rows x' = y - 1 takes its token from x before y's tokens arrive: with x =
    // 0, y = 2 the rule cannot fire, with x = 1, y = 2 it gives 1 - 1 + 2 = 2. In the chain x = 1,
    // y = 1, z = 0 both moves happen at once, leaving y = 1, z = 1, so z >= 2 fails. Places that
    // init leaves out may start with any number of tokens, so a row that relies on a place being
    // empty must say so: without z = 0 the chain's target would hold at the start.
    const std::vector<reading_t> cases = {
        {"x' = y gains y's tokens and keeps its own", net_text("y >= 1 -> x' = y, y' = 0;", "x = 1, y = 1", "x >= 2"),
         true},
        {"an origin ends empty without y' = 0", net_text("y >= 1 -> x' = x + y;", "x = 0, y = 1", "x >= 1, y >= 1"),
         false},
        {"the transfer happens without y' = 0", net_text("y >= 1 -> x' = x + y;", "x = 0, y = 2", "x >= 2"), true},
        {"guard true", net_text("true -> x' = x + 1;"), true},
        {"true beside a guard", net_text("true, y >= 1 -> x' = x + 1;", "x = 0, y = 0"), false},
        {"decrement on an unnamed transfer target needs its tokens",
         net_text("y >= 1 -> x' = y - 1, y' = 0;", "x = 0, y = 2"), false},
        {"decrement on a transfer target with its tokens", net_text("y >= 1 -> x' = y - 1, y' = 0;", "x = 1, y = 2",
                                                                    "x >= 2"),
         true},
        {"constant on an origin applies before it moves", net_text("x >= 1 -> x' = x - 1, y' = y + x;", "x = 2, y = 0",
                                                                   "y >= 2"),
         false},
        {"... and the rest moves", net_text("x >= 1 -> x' = x - 1, y' = y + x;", "x = 2, y = 0", "y >= 1"), true},
        {"... and the origin ends empty", net_text("x >= 1 -> x' = x + 1, y' = y + x;", "x = 1, y = 0", "x >= 1, y >= 2"),
         false},
        {"an increment on an origin moves too", net_text("x >= 1 -> x' = x + 1, y' = y + x;", "x = 1, y = 0", "y >= 2"),
         true},
        {"x' = 0 alone changes nothing", net_text("x >= 1 -> x' = 0, y' = y + 1;", "x = 1, y = 0", "x >= 1, y >= 2"),
         true},
        {"agreeing statements: a transfer and x' = 0",
         net_text("y >= 1 -> x' = y + x + 0, x' = 0;", "x = 0, y = 1", "x >= 1"), true},
        {"agreeing statements empty the origin", net_text("y >= 1 -> x' = y + x + 0, x' = 0;", "x = 0, y = 1",
                                                          "x >= 1, y >= 1"),
         false},
        {"a chain of transfers moves each place once", net_text("x >= 1 -> y' = x, z' = y;", "x = 1, y = 1, z = 0",
                                                                "z >= 2"),
         false},
        {"... into the next place", net_text("x >= 1 -> y' = x, z' = y;", "x = 1, y = 1, z = 0", "y >= 1, z >= 1"),
         true},
        {"a lower guard under a decrement", net_text("x >= 0 -> x' = x - 1, y' = y + 1;", "x = 0, y = 0", "y >= 1"),
         false},
    };
    for (const reading_t& c : cases) {
        // Both calls below may fail for the same row, so the trace adds the row's label and net
        // text to either message.
        SCOPED_TRACE(std::string(c.what) + "\n" + c.text);
        petri_net_t net;
        // A row that does not parse ends the whole test, since an empty net would make both
        // verdicts meaningless.
        ASSERT_NO_THROW(net = parse_spec(c.text));
        EXPECT_EQ(translation_coverable(net), c.coverable) << "translation";
        // This search works on the parsed net and never sees the translation, so a rule misread by
        // the translation alone shows up as a difference between the two checks. The search is
        // bounded: for a row expected false it shows only that the target was not found within the
        // bound, and the checker's verdict above covers the rest.
        EXPECT_EQ(net_markings::bounded_search_covers(net, 8), c.coverable) << "markings";
    }
}

std::string read_file(const fs::path& p)
{
    // Binary mode keeps the bytes as they are in the file. A file that cannot be opened gives an
    // empty string, which then fails the test at the check for an expect marker.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

TEST(SpecReader, HandWrittenNetsHaveTheirExpectedVerdictsOnTheTranslation)
{
    // The path starts from the source directory set at build time, so the test does not depend on
    // where it is run. Subdirectories are not searched, and a missing directory makes the iterator
    // throw, which fails the test.
    const fs::path dir = fs::path(KESTREL_SOURCE_DIR) / "tests" / "fixtures" / "spec";
    unsigned checked = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() != ".spec")
            continue;
        SCOPED_TRACE(e.path().filename().string());
        const std::string text = read_file(e.path());
        // The expected verdict stands in the net's own text, in a comment the parser skips. "#
        // expect: SAFE" is not contained in "# expect: UNSAFE", so the two searches cannot be
        // confused.
        const bool expect_unsafe = text.find("# expect: UNSAFE") != std::string::npos;
        // A new net without either marker fails here instead of counting as safe by default.
        ASSERT_TRUE(expect_unsafe || text.find("# expect: SAFE") != std::string::npos);
        const petri_net_t net = parse_spec(text);
        const spec_tts_t tts = translate_spec(net);
        std::stringstream written;
        write_spec_tts(written, net, tts);
        const oracle::System sys = oracle::parse_tts(written);
        const oracle::State target =
            oracle::parse_target(std::to_string(tts.hit) + "|" + std::to_string(tts.flag), sys);
        // Unsafe means that the target is coverable, so the two flags compare directly.
        EXPECT_EQ(oracle::backward_coverable(sys, target, 0, 0, false).coverable, expect_unsafe);
        ++checked;
    }
    // Without this floor an empty directory, or nets moved elsewhere, would let the test pass with
    // nothing checked. It must be lowered if fewer than ten nets are to remain.
    EXPECT_GE(checked, 10u);
}

} // namespace

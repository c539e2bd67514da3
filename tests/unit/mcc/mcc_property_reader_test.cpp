// The reader of the contest's property files: a table of small formulas
// read into questions (their text, or the reason they are refused), the
// file-level refusals of the XML rules, and the stop callback.
#include "mcc/mcc_formula_text.h"
#include "mcc/mcc_property_reader.h"
#include "mcc_test_nets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Declared as the default namespace on the root, it is inherited by every unprefixed element
// inside, so the builders below need no prefixes.
const std::string ns = "xmlns=\"http://mcc.lip6.fr/\"";

// The arguments are spliced in without escaping. That lets a case pass broken or foreign markup on
// purpose, and means that ordinary text must already be valid XML.
std::string property(const std::string& id, const std::string& formula)
{
    return "<property><id>" + id + "</id><description>d</description><formula>" + formula +
           "</formula></property>";
}

std::string property_set(const std::vector<std::string>& properties)
{
    std::string text = "<?xml version=\"1.0\"?>\n<property-set " + ns + ">\n";
    for (const std::string& p : properties)
        text += p + "\n";
    return text + "</property-set>\n";
}

// The builders from here on return plain fragments that nest by concatenation. This one makes a
// reachability question and ag an invariant; the reader accepts just these two pairings of path
// quantifier and temporal operator.
std::string ef(const std::string& body) { return "<exists-path><finally>" + body + "</finally></exists-path>"; }
std::string ag(const std::string& body) { return "<all-paths><globally>" + body + "</globally></all-paths>"; }
// Takes the place elements already joined, so a sum of two is tokens(place("p0") + place("p1")).
std::string tokens(const std::string& places) { return "<tokens-count>" + places + "</tokens-count>"; }
std::string place(const std::string& p) { return "<place>" + p + "</place>"; }
std::string number(const std::string& n) { return "<integer-constant>" + n + "</integer-constant>"; }
// The first argument is the smaller side: le(number("2"), p01) means 2 <= p0 + p1, which the
// formula text prints as p0 + p1 >= 2.
std::string le(const std::string& a, const std::string& b) { return "<integer-le>" + a + b + "</integer-le>"; }
std::string fireable(const std::string& ts) { return "<is-fireable>" + ts + "</is-fireable>"; }
std::string transition(const std::string& t) { return "<transition>" + t + "</transition>"; }

// One row of the formula table. The expected string decides which branch of the test runs, so a
// formula text must never itself begin with "refused: ".
struct reader_case_t {
    const char* name;
    std::string formula;  // inside <formula>
    std::string expected; // the formula's text, or "refused: <part of the reason>"
};

// The names are tied to mcc_test::small_net: p0 to p3 and t0 to t2 must exist there, while q9 and
// t7 must not.
std::vector<reader_case_t> reader_cases()
{
    const std::string p01 = tokens(place("p0") + place("p1"));
    // The rows on constants pin the limit from both sides: 4611686018427387904 is 2^62 and is
    // read, one more is refused as above 2^62. 18446744073709551616 is 2^64, too large for 64
    // bits, and gets the other reason, "not a number".
    return {
        {"sum_at_least", ef(le(number("2"), p01)), "p0 + p1 >= 2"},
        {"upper_bound", ag(le(tokens(place("p2")), number("3"))), "p2 <= 3"},
        {"two_sums", ef(le(tokens(place("p3")), p01)), "p3 <= p0 + p1"},
        {"fireable_deduplicated", ef(fireable(transition("t1") + transition("t0") + transition("t1"))),
         "fireable(t0, t1)"},
        {"nested", ag("<negation><conjunction>" + fireable(transition("t2")) + "<disjunction>" +
                      le(number("1"), tokens(place("p0"))) + le(number("0"), tokens(place("p1"))) +
                      le(number("5"), tokens(place("p3"))) + "</disjunction></conjunction></negation>"),
         "!(fireable(t2) & (p0 >= 1 | p1 >= 0 | p3 >= 5))"},
        {"whitespace_around_names", ef(fireable("<transition>\n  t0 \n</transition>")), "fireable(t0)"},
        {"largest_constant", ef(le(number("4611686018427387904"), p01)), "p0 + p1 >= 4611686018427387904"},
        {"unknown_element", ef("<integer-sum>" + p01 + "</integer-sum>"), "refused: unknown element <integer-sum>"},
        {"true_is_unknown", ef("<true/>"), "refused: unknown element <true>"},
        {"unknown_place", ef(le(number("1"), tokens(place("q9")))), "refused: the net has no place \"q9\""},
        {"unknown_transition", ef(fireable(transition("t7"))), "refused: the net has no transition \"t7\""},
        {"place_named_twice", ef(le(number("1"), tokens(place("p0") + place("p0")))), "refused: named twice"},
        {"empty_sum", ef(le(number("1"), "<tokens-count/>")), "refused: an empty <tokens-count>"},
        {"empty_fireable", ef("<is-fireable/>"), "refused: an empty <is-fireable>"},
        {"empty_name", ef(fireable("<transition> </transition>")), "refused: an empty <transition>"},
        {"negation_of_two", ef("<negation>" + fireable(transition("t0")) + fireable(transition("t1")) + "</negation>"),
         "refused: exactly one element"},
        {"comparison_of_one", ef("<integer-le>" + p01 + "</integer-le>"), "refused: two integer expressions"},
        {"comparison_of_formula", ef(le(number("1"), fireable(transition("t0")))),
         "refused: not an integer expression"},
        {"negative_constant", ef(le(number("-1"), p01)), "refused: not a number"},
        {"constant_not_a_number", ef(le(number("0x10"), p01)), "refused: not a number"},
        {"constant_above_the_limit", ef(le(number("4611686018427387905"), p01)), "refused: above 2^62"},
        {"constant_of_twenty_digits", ef(le(number("18446744073709551616"), p01)), "refused: not a number"},
        {"attribute", ef("<conjunction kind=\"x\">" + fireable(transition("t0")) + "</conjunction>"),
         "refused: an attribute on <conjunction>"},
        {"stray_text", ef("<disjunction>or" + fireable(transition("t0")) + "</disjunction>"),
         "refused: text inside <disjunction>"},
        {"element_in_a_name", ef(fireable("<transition><b>t0</b></transition>")),
         "refused: an element inside <transition>"},
        {"exists_globally", "<exists-path><globally>" + fireable(transition("t0")) + "</globally></exists-path>",
         "refused: expected <finally>"},
        {"all_finally", "<all-paths><finally>" + fireable(transition("t0")) + "</finally></all-paths>",
         "refused: expected <globally>"},
        {"no_path_quantifier", fireable(transition("t0")), "refused: not a reachability or bound question"},
        {"two_formulas", ef(fireable(transition("t0"))) + ef(fireable(transition("t1"))),
         "refused: exactly one element"},
        {"foreign_namespace", ef("<x:conjunction xmlns:x=\"urn:x\"/>"), "refused: outside the contest's namespace"},
    };
}

// Each formula is wrapped in a file of its own with a single property. A bad formula must still
// leave the file readable: the refusal belongs to the question, and set.ok() holds for every row
// of the table.
TEST(MccPropertyReader, ReadsEachFormulaOrRefusesItWithItsReason)
{
    const petri_net_t net = mcc_test::small_net();
    for (const reader_case_t& c : reader_cases()) {
        SCOPED_TRACE(c.name);
        const mcc_property_set_t set = mcc_read_properties(property_set({property("Q-00", c.formula)}), net);
        ASSERT_TRUE(set.ok()) << set.error;
        // Asserted rather than expected, because front() on an empty list would be undefined.
        ASSERT_EQ(set.questions.size(), 1u);
        const mcc_question_t& q = set.questions.front();
        EXPECT_EQ(q.id, "Q-00");
        const std::string refused = "refused: ";
        // rfind with position 0 can only match at the start, so this is a prefix test.
        if (c.expected.rfind(refused, 0) == 0) {
            EXPECT_FALSE(q.readable());
            // Only the part after the prefix is searched for, anywhere in the refusal, so the
            // reader may add context around the reason without breaking the table.
            EXPECT_NE(q.refusal.find(c.expected.substr(refused.size())), std::string::npos) << q.refusal;
        } else {
            ASSERT_TRUE(q.readable()) << q.refusal;
            // Comparing the printed text checks structure and names together. It also shows
            // normalisation: t1, t0, t1 comes back as fireable(t0, t1), sorted and without the
            // repeat.
            EXPECT_EQ(mcc_formula_text(net, q.formula), c.expected);
        }
    }
}

TEST(MccPropertyReader, QuantifiersAndBounds)
{
    const petri_net_t net = mcc_test::small_net();
    const std::string f = fireable(transition("t0"));
    // Covers the three kinds of question in one file, plus a bound that names the same place
    // twice.
    const mcc_property_set_t set = mcc_read_properties(
        property_set({property("a", ef(f)), property("b", ag(f)),
                      property("c", "<place-bound>" + place("p3") + place("p1") + "</place-bound>"),
                      property("d", "<place-bound>" + place("p1") + place("p1") + "</place-bound>")}),
        net);
    // The indexing below relies on this count, so a mismatch must end the test here.
    ASSERT_EQ(set.questions.size(), 4u);
    EXPECT_EQ(set.questions[0].ask, mcc_ask_t::reachable);
    EXPECT_EQ(set.questions[1].ask, mcc_ask_t::invariant);
    EXPECT_EQ(set.questions[2].ask, mcc_ask_t::place_bound);
    // The file names p3 before p1, and the places come back as ascending indices. This relies on
    // p1 and p3 having indices 1 and 3 in the small net.
    EXPECT_EQ(set.questions[2].bound_places, (std::vector<unsigned>{1, 3}));
    EXPECT_FALSE(set.questions[3].readable()); // the sum of p1 twice is no set of places
}

TEST(MccPropertyReader, ARefusedQuestionLeavesTheOthersRead)
{
    const petri_net_t net = mcc_test::small_net();
    const std::string good = ef(fireable(transition("t0")));
    // Two good properties enclose three bad ones: an unknown transition, a property without an id,
    // and an element that is no property. The good one at the end shows that reading carries on
    // after each failure.
    const mcc_property_set_t set = mcc_read_properties(
        property_set({property("a", good), property("b", ef(fireable(transition("nope")))),
                      "<property><formula>" + good + "</formula></property>", "<other/>", property("e", good)}),
        net);
    ASSERT_TRUE(set.ok());
    // Every child of the root yields a question, even <other/>, so positions in the list match
    // positions in the file.
    ASSERT_EQ(set.questions.size(), 5u);
    EXPECT_TRUE(set.questions[0].readable());
    // A refused question keeps its id, so the refusal can still be reported under the right name.
    EXPECT_EQ(set.questions[1].id, "b");
    EXPECT_FALSE(set.questions[1].readable());
    EXPECT_NE(set.questions[2].refusal.find("without <id>"), std::string::npos);
    EXPECT_NE(set.questions[3].refusal.find("<other>"), std::string::npos);
    EXPECT_TRUE(set.questions[4].readable());
    EXPECT_EQ(set.questions[4].id, "e");
}

TEST(MccPropertyReader, NestingBeyondTheLimitIsRefused)
{
    const petri_net_t net = mcc_test::small_net();
    // Puts the given number of negations around one fireability. Opening and closing tags grow
    // together, so the text is well-formed at any depth and only the nesting can be the cause of a
    // refusal.
    const auto nested = [](int depth) {
        std::string open, close;
        for (int i = 0; i < depth; ++i) {
            open += "<negation>";
            close += "</negation>";
        }
        return property_set({property("deep", ef(open + fireable(transition("t0")) + close))});
    };
    mcc_read_options_t options;
    options.max_depth = 40;
    // Thirty negations leave room for the surrounding elements below the limit of 40, so the test
    // does not depend on exactly which levels are counted.
    EXPECT_TRUE(mcc_read_properties(nested(30), net, options).questions.front().readable());
    // A depth of 100000 must end in an ordinary refusal, not in exhausted stack. The question is
    // copied because the set returned here is a temporary that is gone after this statement.
    const mcc_question_t q = mcc_read_properties(nested(100000), net, options).questions.front();
    EXPECT_NE(q.refusal.find("deeper than 40"), std::string::npos) << q.refusal;
}

// One row of the file-level table. Unlike in the formula table, an error here concerns the whole
// file and leaves no questions at all.
struct file_case_t {
    const char* name;
    std::string text;
    std::string error; // part of the file's error; empty: read
};

TEST(MccPropertyReader, FileLevelRules)
{
    const std::string body = property("a", ef(fireable(transition("t0"))));
    const std::string set = property_set({body});
    // A doctype alone is accepted; declaring entities or naming an external file is what gets it
    // refused. The namespace is matched by its URI and not by its prefix, so the m: variant is
    // read like the plain one. The NUL is added as a one-character string because a literal would
    // end at it, and it lands inside the root tag.
    const std::vector<file_case_t> cases = {
        {"plain", set, ""},
        {"doctype_without_entities", "<!DOCTYPE property-set>\n<property-set " + ns + ">" + body + "</property-set>", ""},
        {"prefixed_namespace",
         "<m:property-set xmlns:m=\"http://mcc.lip6.fr/\"><m:property><m:id>a</m:id><m:formula><m:exists-path>"
         "<m:finally><m:is-fireable><m:transition>t0</m:transition></m:is-fireable></m:finally></m:exists-path>"
         "</m:formula></m:property></m:property-set>",
         ""},
        {"nul_byte", set.substr(0, 40) + std::string(1, '\0') + set.substr(40), "NUL byte"},
        {"entity_declaration",
         "<!DOCTYPE property-set [<!ENTITY t \"t0\">]>\n<property-set " + ns + ">" + body + "</property-set>",
         "entity declarations"},
        {"external_doctype", "<!DOCTYPE property-set SYSTEM \"file:///etc/passwd\">\n<property-set " + ns + ">" + body +
                                 "</property-set>",
         "external file"},
        {"not_well_formed", "<property-set " + ns + "><property>", "not well-formed"},
        {"no_namespace", "<property-set>" + body + "</property-set>", "not a property set"},
        {"other_namespace", "<property-set xmlns=\"http://example.org/\">" + body + "</property-set>",
         "not a property set"},
        {"other_root", "<pnml " + ns + "/>", "not a property set"},
    };
    const petri_net_t net = mcc_test::small_net();
    for (const file_case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const mcc_property_set_t read = mcc_read_properties(c.text, net);
        // An empty error means that the file must be read and its one question accepted.
        if (c.error.empty()) {
            ASSERT_TRUE(read.ok()) << read.error;
            ASSERT_EQ(read.questions.size(), 1u);
            EXPECT_TRUE(read.questions.front().readable()) << read.questions.front().refusal;
        } else {
            EXPECT_NE(read.error.find(c.error), std::string::npos) << read.error;
            // No partial result may accompany a file error.
            EXPECT_TRUE(read.questions.empty());
        }
    }
    // A missing file is reported through the same error field as bad content, with no exception
    // expected.
    EXPECT_NE(mcc_read_property_file("/nonexistent/UpperBounds.xml", net).error.find("cannot open"),
              std::string::npos);
}

TEST(MccPropertyReader, TheStopCallbackEndsTheReading)
{
    const petri_net_t net = mcc_test::small_net();
    const std::string f = ef(fireable(transition("t0")));
    const std::string text = property_set({property("a", f), property("b", f), property("c", f)});
    int asked = 0;
    mcc_read_options_t options;
    // The counter makes the third call the first to return true: calls one and two let parsing and
    // "a" through, and the third comes before "b". A change in how often the reader asks would
    // change the number of questions below.
    options.stop = [&] { return ++asked > 2; }; // before parsing, before "a", then stop
    const mcc_property_set_t read = mcc_read_properties(text, net, options);
    // A stopped reading is not ok, yet it keeps the questions finished before the stop, so callers
    // must check the flag before taking the list as complete.
    EXPECT_TRUE(read.stopped);
    EXPECT_FALSE(read.ok());
    ASSERT_EQ(read.questions.size(), 1u);
    EXPECT_EQ(read.questions.front().id, "a");
    // Stopping at the very first call comes before parsing, so nothing is read.
    options.stop = [] { return true; };
    const mcc_property_set_t none = mcc_read_properties(text, net, options);
    EXPECT_TRUE(none.stopped);
    EXPECT_TRUE(none.questions.empty());
}

} // namespace

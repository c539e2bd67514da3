// The answer lines the contest reads and the oracle's files: lines written
// and read back, malformed lines refused, and the ids of the property
// files mapped to the oracle's, which lack the year.
#include "mcc/mcc_answer.h"
#include "mcc/mcc_oracle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Pins down the text form of an answer and the lookup of answers in an oracle file. Answers made
// by the small constructors become lines, and the lines are parsed back and compared. The oracle
// part first checks how a question's id is reduced to a key, then reads a whole text and looks
// answers up by ids with and without a year. Writer and parser report failure by an empty
// optional, the oracle reader by its error text.
TEST(MccAnswer, LinesAsTheContestReadsThem)
{
    const std::vector<std::string> words = {"COVERABILITY", "BACKWARD"};
    EXPECT_EQ(mcc_answer_line("M-PT-1-ReachabilityCardinality-2025-03", mcc_truth_answer(true), words),
              "FORMULA M-PT-1-ReachabilityCardinality-2025-03 TRUE TECHNIQUES COVERABILITY BACKWARD");
    EXPECT_EQ(mcc_answer_line("OneSafe", mcc_truth_answer(false), {"X"}), "FORMULA OneSafe FALSE TECHNIQUES X");
    EXPECT_EQ(mcc_answer_line("M-UpperBounds-00", mcc_bound_answer(7), {"X"}),
              "FORMULA M-UpperBounds-00 7 TECHNIQUES X");
    EXPECT_EQ(mcc_answer_line("M-UpperBounds-01", mcc_unbounded_answer(), {"X"}),
              "FORMULA M-UpperBounds-01 inf TECHNIQUES X");
    // No line: no answer, a blank in the id or a technique, no technique.
    EXPECT_FALSE(mcc_answer_line("Q", mcc_answer_t{}, {"X"}));
    EXPECT_FALSE(mcc_answer_line("Q 1", mcc_truth_answer(true), {"X"}));
    // An empty id is refused like one with a blank: the words after it would otherwise move up one
    // place.
    EXPECT_FALSE(mcc_answer_line("", mcc_truth_answer(true), {"X"}));
    EXPECT_FALSE(mcc_answer_line("Q", mcc_truth_answer(true), {"A B"}));
    EXPECT_FALSE(mcc_answer_line("Q", mcc_truth_answer(true), {}));
    // The bounds are the ends of the 64-bit unsigned range: 0 must come back as a number and not
    // as FALSE, and 2^64 - 1 must not overflow.
    for (const mcc_answer_t& a : {mcc_truth_answer(true), mcc_truth_answer(false), mcc_bound_answer(0),
                                  mcc_bound_answer(18446744073709551615ull), mcc_unbounded_answer()}) {
        const std::optional<mcc_answer_line_t> back = mcc_parse_answer_line(*mcc_answer_line("Q", a, words));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->id, "Q");
        EXPECT_EQ(back->answer, a);
        EXPECT_EQ(back->techniques, words);
    }
}

TEST(MccAnswer, MalformedLinesAreRefused)
{
    // The value 18446744073709551616 is 2^64, one more than the largest bound that the round trip
    // above accepts, so it must be refused rather than wrap to 0.
    for (const char* line : {"", "FORMULA Q TRUE", "FORMULA Q MAYBE TECHNIQUES X", "FORMULA Q -1 TECHNIQUES X",
                             "FORMULA Q 18446744073709551616 TECHNIQUES X", "FORMULA Q 7x TECHNIQUES X",
                             "ANSWER Q TRUE TECHNIQUES X", "FORMULA Q TRUE WITH X"})
        EXPECT_FALSE(mcc_parse_answer_line(line)) << line;
    // The tab and the double blank show that words are split at runs of white space. A question
    // mark is a valid value, so the line parses and its kind is unknown.
    const std::optional<mcc_answer_line_t> unknown = mcc_parse_answer_line("FORMULA\tQ ?  TECHNIQUES ORACLE2025");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->answer.kind, mcc_answer_kind_t::unknown);
}

TEST(MccOracle, KeysWithoutTheYear)
{
    EXPECT_EQ(mcc_oracle_key("ASLink-PT-01a-ReachabilityCardinality-2025-03"),
              "ASLink-PT-01a-ReachabilityCardinality-03");
    EXPECT_EQ(mcc_oracle_key("ASLink-PT-04b-ReachabilityFireability-2023-03"), "ASLink-PT-04b-ReachabilityFireability-03");
    EXPECT_EQ(mcc_oracle_key("ASLink-PT-01a-ReachabilityCardinality-03"), "ASLink-PT-01a-ReachabilityCardinality-03");
    // The 10000 stays: it is part of the instance's name and does not stand directly before the
    // final index 15, as a year does.
    EXPECT_EQ(mcc_oracle_key("Philosophers-PT-10000-UpperBounds-15"), "Philosophers-PT-10000-UpperBounds-15");
    EXPECT_EQ(mcc_oracle_key("OneSafe"), "OneSafe");
}

TEST(MccOracle, ReadsTheFileAndLooksUpQuestions)
{
    // The header ends in a carriage return, an empty line follows, and the last line has no
    // newline; none of these may count as an error or end up in a field.
    const mcc_oracle_t oracle = mcc_read_oracle("M-PT-1 ReachabilityCardinality\r\n"
                                                "FORMULA M-PT-1-ReachabilityCardinality-00 TRUE TECHNIQUES ORACLE2025\n"
                                                "\n"
                                                "FORMULA M-PT-1-ReachabilityCardinality-01 ? TECHNIQUES ORACLE2025\n"
                                                "FORMULA M-PT-1-ReachabilityCardinality-02 inf TECHNIQUES ORACLE2025");
    ASSERT_TRUE(oracle.ok()) << oracle.error;
    EXPECT_EQ(oracle.instance, "M-PT-1");
    EXPECT_EQ(oracle.examination, "ReachabilityCardinality");
    const mcc_answer_t* first = mcc_oracle_answer(oracle, "M-PT-1-ReachabilityCardinality-2025-00");
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, mcc_truth_answer(true));
    // An entry with a question mark is found and has the kind unknown, whereas index 03, which has
    // no entry, gives a null pointer.
    EXPECT_EQ(mcc_oracle_answer(oracle, "M-PT-1-ReachabilityCardinality-2024-01")->kind, mcc_answer_kind_t::unknown);
    EXPECT_EQ(*mcc_oracle_answer(oracle, "M-PT-1-ReachabilityCardinality-02"), mcc_unbounded_answer());
    EXPECT_FALSE(mcc_oracle_answer(oracle, "M-PT-1-ReachabilityCardinality-2025-03"));

    EXPECT_NE(mcc_read_oracle("M OneSafe\nFORMULA OneSafe TRUE\n").error.find("line 2"), std::string::npos);
    EXPECT_NE(mcc_read_oracle("M OneSafe\nM OneSafe\n").error.find("line 2"), std::string::npos);
    // Two answers for one id are an error, so that neither silently wins.
    EXPECT_NE(mcc_read_oracle("FORMULA A TRUE TECHNIQUES X\nFORMULA A FALSE TECHNIQUES X\n").error.find("second"),
              std::string::npos);
    EXPECT_EQ(mcc_oracle_path("/o", "M-PT-1", mcc_examination_t::quasi_liveness), "/o/M-PT-1-QL.out");
    EXPECT_FALSE(mcc_read_oracle_file("/nonexistent/M-OS.out").ok());
}

} // namespace

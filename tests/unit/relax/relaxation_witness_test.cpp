// The evidence checker on linear-relaxation certificates, as witness texts:
// valid certificates pass, each broken condition is rejected (weights a
// transition increases, a weighed initial local, an unmarked place that a
// transition fills, stages past the deciding one), and malformed stages are
// format errors.
#include "check/tts_system.h"
#include "check/witness.h"
#include "check/witness_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// The first line of each text gives the number of shared states and of locals; every further line
// is one transition from a shared state and local to another such pair, with -> for a thread move,
// ~> for a broadcast and +> for a spawn.
const char* const lock_tts = "2 2\n0 0 -> 1 1\n1 1 -> 0 0\n";
const char* const broadcast_tts = "1 3\n0 0 -> 0 1\n0 1 ~> 0 2\n";
const char* const spawn_tts = "1 2\n0 0 +> 0 1\n";
// No transition puts a thread into local 1, so local 2 stays empty. The invariant l2:1 alone
// cannot show this, since the move out of local 1 would raise it from 0 to 1.
const char* const dead_tts = "1 3\n0 1 -> 0 2\n";

struct relax_witness_case_t {
    const char* name;
    const char* tts;
    const char* target;
    const char* initial;
    // Each stage line must end in a newline, because witness_text counts newlines to get N.
    const char* stages; // the lines after "relaxation N"
    const char* reason; // empty: accepted; otherwise a part of the rejection
};

// In lock_valid the weights s0:1,l1:1 sum to 1 in shared state 0; taking the lock loses s0 and
// gains l1, releasing it does the reverse, so the sum stays 1 while the target 1|1,1 weighs 2.
// With l1:2, taking the lock would raise the sum from 1 to 2; the target 1|1 weighs only 1.
const relax_witness_case_t cases[] = {
    {"lock_valid", lock_tts, "1|1,1", "0 0 many", "invariant s0:1,l1:1\n", ""},
    {"lock_increasing", lock_tts, "1|1,1", "0 0 many", "invariant s0:1,l1:2\n", "increases the weights"},
    {"lock_initial_local_weighed", lock_tts, "1|1,1", "0 0 many", "invariant s0:1,l0:1,l1:1\n",
     "initial local"},
    {"lock_target_not_above", lock_tts, "1|1", "0 0 many", "invariant s0:1,l1:1\n", "no stage weighs"},
    {"lock_stage_after_decision", lock_tts, "1|1,1", "0 0 many", "invariant s0:1,l1:1\ninvariant s0:1,l1:1\n",
     "follows"},
    {"lock_unmarked_but_filled", lock_tts, "1|1,1", "0 0 many", "unmarked l1\ninvariant l1:1\n", "marks an unmarked"},
    {"lock_place_outside", lock_tts, "1|1,1", "0 0 many", "invariant s0:1,l7:1\n", "outside"},
    {"broadcast_moves_threads_up", broadcast_tts, "0|2,2", "0 0 many", "invariant l2:1\n", "threads it moves"},
    {"spawn_single_valid", spawn_tts, "0|0,0", "0 0 single", "invariant l0:1\n", ""},
    {"spawn_many_weighed", spawn_tts, "0|0,0", "0 0 many", "invariant l0:1\n", "initial local"},
    {"dead_valid", dead_tts, "0|2", "0 0 many", "unmarked l1,l2\ninvariant l2:1\n", ""},
    {"dead_without_unmarked", dead_tts, "0|2", "0 0 many", "invariant l2:1\n", "increases"},
    {"dead_unmarked_initial", dead_tts, "0|2", "0 0 many", "unmarked l0,l1,l2\ninvariant l2:1\n", "initial state"},
    {"dead_empty_unmarked", dead_tts, "0|2", "0 0 many", "unmarked -\ninvariant l2:1\n", "increases"},
};

std::string witness_text(const relax_witness_case_t& c)
{
    std::string stages = c.stages;
    const long n = std::count(stages.begin(), stages.end(), '\n');
    return std::string("kestrel witness 1\ntarget ") + c.target + "\ninitial " + c.initial +
           "\nverdict safe\nrelaxation " + std::to_string(n) + "\n" + stages + "end\n";
}

class RelaxationWitness : public ::testing::TestWithParam<relax_witness_case_t> {};

TEST_P(RelaxationWitness, CheckerDecidesAsExpected)
{
    const relax_witness_case_t& c = GetParam();
    std::istringstream in(witness_text(c));
    const witness_t w = read_witness(in);
    ASSERT_TRUE(w.has_relaxation);
    std::ostringstream again;
    write_witness(again, w);
    EXPECT_EQ(again.str(), witness_text(c)); // the format reads back as written
    const std::string why = check_witness(parse_tts_text(c.tts), w);
    // An accepted witness gives an empty string. The empty reason needs its own branch, because
    // find("") succeeds on any text and would let a rejection pass.
    if (std::string(c.reason).empty())
        EXPECT_EQ(why, "");
    else
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
}

INSTANTIATE_TEST_SUITE_P(Certificates, RelaxationWitness, ::testing::ValuesIn(cases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(RelaxationWitnessFormat, MalformedStagesAreFormatErrors)
{
    // Each text has one defect: a zero or negative weight, an unknown place letter, no weight, no
    // place number, a trailing comma, an unknown stage word, or a space between places.
    for (const char* stage : {"invariant s0:0", "invariant s0:-1", "invariant x0:1", "invariant s0", "unmarked s",
                              "unmarked l1,", "weights s0:1", "invariant s0:1 l1:1"}) {
        // The rest of the text is well formed and announces one stage, so the throw has to come
        // from the stage line.
        std::istringstream in(std::string("kestrel witness 1\ntarget 1|1\ninitial 0 0 many\nverdict safe\n"
                                          "relaxation 1\n") +
                              stage + "\nend\n");
        EXPECT_THROW(read_witness(in), std::runtime_error) << stage;
    }
}

} // namespace

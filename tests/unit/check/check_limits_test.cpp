// kestrel-check's limit options: taken out of the command line wherever they
// stand, in every spelling, with the other arguments left in order; a value
// that is missing or no non-negative number is refused, naming the option.
#include "check/check_limits.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

TEST(CheckLimits, TakesTheLimitOptionsOutOfTheCommandLine)
{
    typedef std::vector<std::string> args_t;
    const struct {
        args_t args;
        // What must be left, in the original order: in the fourth row `--smtlib` and both lone `-`
        // stay, while `64` goes with `--mem-limit`.
        args_t rest;
        // 0 stands both for an option not given and for an explicit 0. A repeated option keeps its
        // last value: `-t 1 -t 2` gives 2.
        unsigned time_limit, mem_limit;
    } cases[] = {
        {{"m.tts", "w"}, {"m.tts", "w"}, 0, 0},
        {{"-t", "5", "m.tts", "w"}, {"m.tts", "w"}, 5, 0},
        {{"m.tts", "-m", "256", "w"}, {"m.tts", "w"}, 0, 256},
        {{"--time-limit=7", "--mem-limit", "64", "--smtlib", "-", "m.tts", "-"}, {"--smtlib", "-", "m.tts", "-"}, 7, 64},
        {{"m.tts", "w", "--mem-limit=0", "-t", "0"}, {"m.tts", "w"}, 0, 0},
        {{"-t", "1", "-t", "2", "m.tts", "w"}, {"m.tts", "w"}, 2, 0},
    };
    for (const auto& c : cases) {
        // Fresh for each row, so no limit carries over and an option not given must leave its
        // default of 0.
        check_limits_t limits;
        EXPECT_EQ(take_limit_options(c.args, limits), c.rest);
        EXPECT_EQ(limits.time_limit, c.time_limit);
        EXPECT_EQ(limits.mem_limit, c.mem_limit);
    }
}

TEST(CheckLimits, RefusesAMissingOrInvalidValueNamingTheOption)
{
    const struct {
        std::vector<std::string> args;
        // The whole text, with the long option name even where the row uses `-t` or `-m`.
        // 4294967296 is 2^32, one more than a 32-bit unsigned holds.
        const char* message;
    } cases[] = {
        {{"m.tts", "w", "-t"}, "--time-limit needs a value"},
        {{"-m"}, "--mem-limit needs a value"},
        {{"-t", "-1", "m.tts", "w"}, "invalid --time-limit \"-1\" (a non-negative number; 0: none)"},
        {{"--mem-limit=1.5"}, "invalid --mem-limit \"1.5\" (a non-negative number; 0: none)"},
        {{"-m", "4294967296"}, "invalid --mem-limit \"4294967296\" (a non-negative number; 0: none)"},
        {{"--time-limit="}, "invalid --time-limit \"\" (a non-negative number; 0: none)"},
    };
    for (const auto& c : cases) {
        check_limits_t limits;
        try {
            take_limit_options(c.args, limits);
            // Reached only when nothing was thrown; the failure is recorded and the remaining rows
            // still run.
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// The set-up phase seen from the values it hands to the run: option texts
// mapped to the engines' settings, derived defaults, and trace files.
#include "backward/trace.h"
#include "cli/options.h"
#include "model/net.h"
#include "process_state_guard.h"
#include "run/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The two statuses seen below are -1, when set-up is done and the search is to go on, and 0, when
// the command line was answered at once, as for help.
struct run_t {
    int status;
    std::string out;
    run_settings_t settings;
};

// Runs the set-up on a fresh net with `args` after the program name.
run_t run_setup(std::vector<std::string> args)
{
    net.reset();
    // kfw is a global that outlives a call, so it goes back to -1 for a second set-up in the same
    // test to derive its own value.
    kfw = -1;
    args.insert(args.begin(), "kestrel");
    std::vector<char*> argv;
    // The pointers refer to the strings inside args, so the program name has to be inserted before
    // this loop; a later insertion could move the strings.
    for (std::string& a : args)
        argv.push_back(a.data());
    run_t r;
    testing::internal::CaptureStdout();
    r.status = setup(static_cast<int>(argv.size()), argv.data(), r.settings);
    r.out = testing::internal::GetCapturedStdout();
    return r;
}

class Options : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time from sharing a file.
        input = testing::TempDir() + "options_" + std::to_string(getpid()) + ".tts";
        std::ofstream(input) << "2 3\n0 0 -> 1 1\n";
    }
    void TearDown() override
    {
        std::filesystem::remove(input);
        // Removing a file that does not exist is no error, so tests that write no trace can pass
        // here too.
        std::filesystem::remove(input + ".trace");
    }
    std::string input;
    const process_state_guard guard; // restored after TearDown
};

} // namespace

TEST_F(Options, DefaultsAreTheValuesUsed)
{
    const run_t r = run_setup({input, "-a", "1|1"});
    ASSERT_EQ(r.status, -1) << r.out;
    EXPECT_EQ(r.settings.mode, run_mode_t::concurrent);
    EXPECT_EQ(r.settings.fw_order, order_small_first);
    EXPECT_EQ(r.settings.bw_order, order_small_first);
    EXPECT_FALSE(r.settings.fw_sat_bound.has_value());
    // Without --fw-sat-bound, kfw follows k, so both are 2 here.
    EXPECT_EQ(r.settings.k, 2u);
    EXPECT_EQ(kfw, 2);
    EXPECT_EQ(r.settings.acc_bound, 500u);
    EXPECT_EQ(r.settings.progress_ms, 0u);
    EXPECT_EQ(fw_weight, 0);
    EXPECT_EQ(bw_weight, 0);
    EXPECT_EQ(graph_type, none);
    EXPECT_EQ(max_fw_width, 0u);
    EXPECT_FALSE(writetrace || readtrace || defer || print_hash_info);
    EXPECT_TRUE(r.settings.trace.empty());
    EXPECT_EQ(r.settings.problem.input_file, input);
    EXPECT_EQ(r.out, "Input file " + input + " successfully opened\n"); // no summary without --stats
}

TEST_F(Options, TextsMapToTheEngineSettings)
{
    // The settings checked here that also have a check in the defaults test get a value other than
    // their default, so an option that is parsed but dropped shows up.
    const run_t r = run_setup({input, "-a", "1|1", "-d", "FB", "--fw-order", "L", "--bw-order", "R", "--fw-weight",
                               "D", "--bw-weight", "D", "--graph-type", "tikz", "-k", "3", "--acc-bound", "7",
                               "--progress", "250", "--max_fw_width", "4", "--defer", "-s", "1", "-l", "2", "-i"});
    ASSERT_EQ(r.status, -1) << r.out;
    EXPECT_EQ(r.settings.mode, run_mode_t::forward_then_backward);
    EXPECT_EQ(r.settings.fw_order, order_large_first);
    EXPECT_EQ(r.settings.bw_order, order_random);
    EXPECT_EQ(fw_weight, 1);
    EXPECT_EQ(bw_weight, 1);
    EXPECT_EQ(graph_type, tikz);
    EXPECT_EQ(r.settings.k, 3u);
    EXPECT_EQ(kfw, 3);
    EXPECT_EQ(r.settings.acc_bound, 7u);
    EXPECT_EQ(r.settings.progress_ms, 250u);
    EXPECT_EQ(max_fw_width, 4u);
    EXPECT_TRUE(defer);
    std::ostringstream init;
    init << net.init;
    EXPECT_EQ(init.str(), "1|2");

    // A second set-up must replace what the first left in the globals: tikz becomes dot. An
    // explicit saturation bound wins over k, so kfw is 1 although k is 2.
    const run_t as_dot = run_setup({input, "-a", "1|1", "--graph-type", "dot", "--fw-sat-bound", "1", "-k", "2"});
    ASSERT_EQ(as_dot.status, -1) << as_dot.out;
    EXPECT_EQ(graph_type, dot);
    EXPECT_EQ(kfw, 1);
}

TEST_F(Options, TraceHeaderWrittenThenReadBack)
{
    std::filesystem::remove(input + ".trace");
    const run_t w = run_setup({input, "-a", "1|1", "-d", "B", "--write-trace"});
    ASSERT_EQ(w.status, -1) << w.out;
    // Written under a temporary name until the run ends.
    EXPECT_FALSE(std::filesystem::exists(input + ".trace"));
    // The trace gets its final name only here, so the header can be read back only after this
    // call.
    close_trace();
    std::ifstream in(input + ".trace");
    std::string header;
    std::getline(in, header);
    EXPECT_EQ(header, "2 3 2");

    // The temporary stream closes at the end of the statement, so both states are on disk before
    // the next set-up reads them.
    std::ofstream(input + ".trace", std::ios::app) << "1|1\n0|0,2\n";
    const run_t r = run_setup({input, "-a", "1|1", "-d", "F", "--read-trace"});
    ASSERT_EQ(r.status, -1) << r.out;
    // The header must not count as a state. The assertion also guards the index below.
    ASSERT_EQ(r.settings.trace.size(), 2u);
    EXPECT_TRUE(r.settings.trace[1] == BState("0|0,2", false));
}

TEST_F(Options, HelpAndVersionReadNoInput)
{
    for (const char* flag : {"-h", "-v"}) {
        // The file does not exist, so status 0 shows that the flag is answered before any input is
        // opened.
        const run_t r = run_setup({flag, "no/such/file.tts"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.find("Input file"), std::string::npos);
    }
    EXPECT_NE(version_banner().back(), '\n');
    std::istringstream banner(version_banner());
    std::string line;
    // Apart from the build date, whose length may vary, each banner line must be 35 characters
    // wide, not counting the newline that getline drops.
    while (std::getline(banner, line))
        if (line.rfind("Build Date:", 0) != 0) {
            EXPECT_EQ(line.size(), 35u) << line;
        }
}

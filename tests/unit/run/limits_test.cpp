// Soft limits, the interrupt handler and the memory sampler.
#include "cli/signals.h"
#include "run/coordination.h"
#include "run/limits.h"
#include "run/settings.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

TEST(Limits, SoftLimitsAreSetAndLiftedLeavingTheHardLimit)
{
    rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
    testing::internal::CaptureStdout();
    set_mem_limit(4000000000u); // far above any real footprint, sanitizers included
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "successfully set softlimit for the process's virtual memory\n");
    rlimit now;
    ASSERT_EQ(getrlimit(RLIMIT_AS, &now), 0);
    // The limit is given in MiB and stored in bytes. The cast widens before the multiplication: in
    // 32-bit unsigned arithmetic 4000000000 * 1048576 would wrap to 2147483648 instead of
    // 4194304000000000.
    EXPECT_EQ(now.rlim_cur, rlim_t(4000000000u) * 1048576u);
    EXPECT_EQ(now.rlim_max, before.rlim_max);
    lift_mem_limit();
    ASSERT_EQ(getrlimit(RLIMIT_AS, &now), 0);
    // A soft limit cannot exceed the hard one, so this holds only where the hard limit is itself
    // unlimited.
    EXPECT_EQ(now.rlim_cur, RLIM_INFINITY);
    EXPECT_EQ(now.rlim_max, before.rlim_max);

    testing::internal::CaptureStdout();
    // CPU time is passed through in seconds without scaling. The value is large enough that
    // SIGXCPU does not arrive before the limit is lifted again.
    set_cpu_limit(100000);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "successfully set CPU time limit\n");
    ASSERT_EQ(getrlimit(RLIMIT_CPU, &now), 0);
    EXPECT_EQ(now.rlim_cur, rlim_t(100000));
    lift_cpu_limit();
    ASSERT_EQ(getrlimit(RLIMIT_CPU, &now), 0);
    EXPECT_EQ(now.rlim_cur, RLIM_INFINITY);
}

TEST(Limits, StatmReading)
{
    // The process id keeps test processes running in parallel from overwriting each other's file.
    const std::string path = testing::TempDir() + "statm_" + std::to_string(getpid());
    std::ofstream(path) << "12345 67 8\n";
    EXPECT_EQ(read_first_number(path), 12345u);
    // Opening the stream again truncates the file, and the temporary is destroyed at the
    // semicolon, so the text is flushed before the next read.
    std::ofstream(path) << "not a number\n";
    EXPECT_EQ(read_first_number(path), 0u);
    std::remove(path.c_str());
    // A missing file reads as 0, just like unparsable text, so callers cannot tell the two apart.
    EXPECT_EQ(read_first_number(path), 0u);
    EXPECT_GT(memReadStat(), 0u);
    monitor_mem_usage(0); // returns at once
    EXPECT_EQ(max_mem_used, 0u);
}

using LimitsDeathTest = testing::Test;

TEST_F(LimitsDeathTest, FirstInterruptStopsTheForwardSearchSecondTerminates)
{
    // The statement runs in a child process, so the installed handler and the changed globals
    // never reach the other tests. raise() returns only after the handler has run, which lets the
    // state be checked at once. Status 1 means wrong state after the first signal and 0 means the
    // second one returned; only 5 passes.
    EXPECT_EXIT(
        {
            installSignalHandler();
            std::raise(SIGINT);
            if (max_fw_width != 1u || execution_state != exec_successful || first_interrupt)
                _exit(1);
            std::raise(SIGINT);
            _exit(0);
        },
        testing::ExitedWithCode(5),
        "^Interrupted by signal SIGINT\nfirst interrupt\nstopping oracle\n"
        "a second Ctrl-C ends the run at once \\(no verdict, exit status 5\\)\n"
        "Interrupted by signal SIGINT\nsecond interrupt; terminate\n$");
}

TEST_F(LimitsDeathTest, CpuLimitSignalSetsTimeout)
{
    // Unlike SIGINT, which sets max_fw_width to 1, the time limit leaves it at 0 and reports
    // through execution_state alone.
    EXPECT_EXIT(
        {
            installSignalHandler();
            std::raise(SIGXCPU);
            _exit(execution_state == exec_timeout && max_fw_width == 0u ? 42 : 1);
        },
        testing::ExitedWithCode(42),
        "^Interrupted by signal SIGXCPU\nfirst interrupt\ntime limit disabled; execution state changed to TIMEOUT\n$");
}

TEST_F(LimitsDeathTest, TerminationStopsBothEnginesSecondSignalTerminates)
{
    // SIGINT leaves execution_state at exec_successful; SIGTERM changes it to exec_interrupted as
    // well as setting max_fw_width to 1.
    EXPECT_EXIT(
        {
            installSignalHandler();
            std::raise(SIGTERM);
            if (execution_state != exec_interrupted || max_fw_width != 1u || first_interrupt)
                _exit(1);
            std::raise(SIGTERM);
            _exit(0);
        },
        testing::ExitedWithCode(5),
        "^Interrupted by signal SIGTERM\nfirst interrupt\nterminating: both searches stop, no verdict\n"
        "Interrupted by signal SIGTERM\nsecond interrupt; terminate\n$");
}

TEST_F(LimitsDeathTest, EveryTerminationSignalEndsTheRunAsSigtermDoes)
{
    for (const int sig : {SIGHUP, SIGALRM, SIGUSR1, SIGUSR2}) {
        const std::string name = signal_name(sig);
        // Each pass gets its own child, so every signal in the list arrives as a first interrupt.
        EXPECT_EXIT(
            {
                installSignalHandler();
                std::raise(sig);
                if (execution_state != exec_interrupted || max_fw_width != 1u || first_interrupt ||
                    terminating_signal != sig || termination_line() != "terminated by " + name + "; no verdict")
                    _exit(1);
                std::raise(sig);
                _exit(0);
            },
            testing::ExitedWithCode(5),
            "^Interrupted by signal " + name + "\nfirst interrupt\nterminating: both searches stop, no verdict\n"
            "Interrupted by signal " + name + "\nsecond interrupt; terminate\n$")
            << name;
    }
}

// A time limit after a first Ctrl-C is the limit, not a second interrupt:
// the run ends as TIMEOUT. After SIGTERM the run keeps its outcome.
TEST_F(LimitsDeathTest, CpuLimitAfterAFirstSignalIsNoSecondInterrupt)
{
    // The width of 1 is left over from SIGINT, while the state moves on to exec_timeout. The .*
    // stands for the hint about a second Ctrl-C.
    EXPECT_EXIT(
        {
            installSignalHandler();
            std::raise(SIGINT);
            std::raise(SIGXCPU);
            _exit(execution_state == exec_timeout && max_fw_width == 1u ? 42 : 1);
        },
        testing::ExitedWithCode(42),
        "^Interrupted by signal SIGINT\nfirst interrupt\nstopping oracle\n.*\n"
        "Interrupted by signal SIGXCPU\ntime limit disabled; execution state changed to TIMEOUT\n$");
    // Here exec_interrupted must survive the time limit, so the message ends without announcing a
    // state change.
    EXPECT_EXIT(
        {
            installSignalHandler();
            std::raise(SIGTERM);
            std::raise(SIGXCPU);
            _exit(execution_state == exec_interrupted ? 42 : 1);
        },
        testing::ExitedWithCode(42),
        "^Interrupted by signal SIGTERM\nfirst interrupt\nterminating: both searches stop, no verdict\n"
        "Interrupted by signal SIGXCPU\ntime limit disabled\n$");
}

TEST_F(LimitsDeathTest, PipeSignalIsIgnored)
{
    // The empty pattern demands that nothing is printed, and first_interrupt must stay true so
    // that a later Ctrl-C still counts as the first.
    EXPECT_EXIT(
        {
            installSignalHandler();
            std::raise(SIGPIPE);
            _exit(execution_state == exec_successful && first_interrupt ? 42 : 1);
        },
        testing::ExitedWithCode(42), "^$");
}

TEST_F(LimitsDeathTest, UnknownSignalTerminates)
{
    // The handler is called directly, without being installed. It must exit by itself with 7,
    // distinct from the 5 of a second interrupt; returning would fail the test.
    EXPECT_EXIT(catcher(SIGWINCH), testing::ExitedWithCode(7), "^Interrupted by signal unknown signal, terminate\n$");
}

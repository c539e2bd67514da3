// Reporting for the tests that compare backward-search verdicts with the
// independent checker's on many generated systems: the runs that disagree
// are collected with what describes them and reported once at the end (the
// first few in full, so that a systematic fault does not flood the log),
// and a run that aborts in a consistency check is named on standard error
// before the process dies.
#pragma once

#include "backward_net.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace bw_test {

// The runs whose verdict differs from the checker's.
class disagreements_t
{
public:
    // Records the run unless it ended normally with the checker's verdict
    // (safe exactly when the target is not coverable) and `also_agrees`
    // (whatever else the caller compared); returns whether it agreed.
    bool check(const std::string& run, bool coverable, const bw_result_t& r, bool also_agrees = true)
    {
        const bool ended = r.execution == exec_successful;
        if (ended && r.safe != coverable && also_agrees)
            return true;
        runs_.push_back(run + (coverable ? ": coverable" : ": not coverable") + ", backward says " +
                        (!ended ? "nothing (execution state " + std::to_string(r.execution) + ")"
                         : r.safe ? std::string("safe")
                                  : std::string("unsafe")) +
                        (also_agrees ? "" : ", and its report differs"));
        return false;
    }

    // Records a run that disagrees in some other way.
    void add(const std::string& what) { runs_.push_back(what); }

    std::size_t size() const { return runs_.size(); }

    // Fails the test once per disagreement, for the first `shown` of them.
    void report(std::size_t shown = 20) const
    {
        for (std::size_t i = 0; i < runs_.size() && i < shown; ++i)
            ADD_FAILURE() << runs_[i];
        EXPECT_TRUE(runs_.empty()) << runs_.size() << " runs disagree with the checker";
    }

private:
    std::vector<std::string> runs_;
};

// While it lives, an abort (a consistency check that fails) first writes the
// name of the run in progress to standard error.
class abort_names_run_t
{
public:
    abort_names_run_t() { previous_ = std::signal(SIGABRT, write_name); }
    ~abort_names_run_t() { std::signal(SIGABRT, previous_); }
    abort_names_run_t(const abort_names_run_t&) = delete;
    abort_names_run_t& operator=(const abort_names_run_t&) = delete;

    void naming(const std::string& run) const
    {
        std::strncpy(current_run(), run.c_str(), capacity - 1);
        current_run()[capacity - 1] = '\0';
    }

private:
    static constexpr std::size_t capacity = 256;
    static char* current_run()
    {
        static char name[capacity];
        return name;
    }
    // Only async-signal-safe calls here.
    static void write_name(int)
    {
        const char prefix[] = "\naborted during: ";
        (void)!write(2, prefix, sizeof prefix - 1);
        (void)!write(2, current_run(), std::strlen(current_run()));
        (void)!write(2, "\n", 1);
    }

    void (*previous_)(int) = SIG_DFL;
};

} // namespace bw_test

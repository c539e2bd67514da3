/*
 * Checks the progress table that print_bw_stats writes and the bucket summary that
 * print_hash_stats prints. The tests that need rows run the reporter on its own boost thread, poll
 * the file until the header and one row are there, end the reporter through a done flag or an
 * interrupt, and inspect the contents only after joining it. Counters and done flags are
 * process-wide, so they are set up before the reporter starts. Where standard output is
 * redirected, the old buffer is put back before the local stream that replaced it goes away.
 */
#include "core/lowerset.h"
#include "core/ostate.h"
#include "core/types.h"
#include "forward/fw.h"
#include "model/net.h"
#include "process_state_guard.h"
#include "run/coordination.h"
#include "run/counters.h"
#include "run/progress.h"
#include "run/settings.h"

#include <boost/thread/thread.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// There are 23 columns, and the length of each name is the width its values are padded to, so
// BItrs__ takes seven characters. Tests index fields by position in this list.
const char* header = "BCDep,BCWid,BDept,BWidt,BItrs__,BPrun__,BCycF,BCycB,BNode__,osz____,dsz____,wdsz___,"
                     "WNode__,GNode__,LMin___,GMin___,FDept,FWidt,FItrs__,FAccs__,FNode__,FWNod__,MemMB__,";

std::vector<std::string> lines_of(const std::string& path)
{
    // A file that does not exist yet gives no lines, which lets wait_for_lines poll before the
    // reporter has created it.
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The comma that closes a row adds no empty field: "a,b," gives two fields, so a full row gives
// 23.
std::vector<std::string> fields_of(const std::string& row)
{
    std::vector<std::string> fields;
    std::istringstream in(row);
    for (std::string f; std::getline(in, f, ',');)
        fields.push_back(f);
    return fields;
}

// A fresh path for a table file: nothing left from an earlier run.
std::string table_path(const std::string& name)
{
    const std::string path = testing::TempDir() + name;
    std::remove(path.c_str());
    return path;
}

// Waits until the table file has at least n lines; false when it has not
// after two minutes (the reporter thread never wrote them: a hang).
bool wait_for_lines(const std::string& path, std::size_t n)
{
    // A steady clock keeps the deadline independent of changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    // A last line without its newline is counted too, so the newest row may still be incomplete
    // when this loop ends.
    while (lines_of(path).size() < n) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace

TEST(ProgressTable, IntervalZeroPrintsNothing)
{
    std::ostringstream out;
    std::streambuf* old = std::cout.rdbuf(out.rdbuf());
    print_bw_stats(0, "stdout");
    // The zero interval has to be handled before the file is opened, since this path throws with
    // any interval that gets that far.
    print_bw_stats(0, "/nonexistent-dir/table");
    std::cout.rdbuf(old);
    EXPECT_EQ(out.str(), "");
}

TEST(ProgressTable, UnwritableTargetIsAnError)
{
    try {
        // Called on the test's own thread so that the exception reaches the catch below; escaping
        // from a thread function it would end the process.
        print_bw_stats(5, "/nonexistent-dir/table");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "cannot write to file /nonexistent-dir/table");
    }
}

TEST(ProgressTable, RowsFollowTheCountersUntilAnEngineIsDone)
{
    const process_state_guard guard;
    reset_coordination();
    const std::string path = table_path("progress_rows.csv");
    // Padding widens short values but must not cut long ones: six digits in the five-character
    // BCDep column come out whole and shift the rest of the row.
    ctr_bw_curdepth = 123456; // wider than its column
    witeration = 7;
    msz = 3;
    nsz = 4;
    f_its = 42;
    boost::thread reporter(print_bw_stats, 1u, path);
    ASSERT_TRUE(wait_for_lines(path, 2));
    // Set only once a row has been seen, because the flag makes the reporter finish. How many more
    // rows follow depends on scheduling, hence the lower bound on the line count.
    shared_bw_done = true;
    reporter.join();
    const auto lines = lines_of(path);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], header);
    const auto f = fields_of(lines[1]);
    // Must stop the test on failure, as the checks below index up to f[22].
    ASSERT_EQ(f.size(), 23u) << lines[1];
    EXPECT_EQ(f[0], "123456");
    EXPECT_EQ(f[4], "      7");
    EXPECT_EQ(f[8], "      7") << "BNode__ is msz + nsz";
    EXPECT_EQ(f[18], "     42");
    EXPECT_EQ(lines[1].substr(0, 13), "123456,    0,");
    EXPECT_GT(std::stoul(f[22]), 0u) << "process size in MiB";
}

TEST(ProgressTable, EndsWhenInterruptedDuringItsSleep)
{
    reset_coordination();
    const std::string path = table_path("progress_interrupt.csv");
    // The interval is long enough that the reporter is still waiting after its first row. The
    // count of exactly two lines then shows that the interrupt ended the wait without adding
    // another row.
    boost::thread reporter(print_bw_stats, 3600000u, path);
    ASSERT_TRUE(wait_for_lines(path, 2));
    reporter.interrupt();
    reporter.join();
    EXPECT_EQ(lines_of(path).size(), 2u);
}

// The reporter reads the counters while a forward search writes them; the
// thread sanitizer build checks that this is race free.
TEST(ProgressTable, RunsNextToTheForwardSearch)
{
    const process_state_guard guard;
    net.reset();
    BState::S = OState::S = 3;
    BState::L = OState::L = 3;
    net.store_transition({0, 0}, {0, 1}, thread_transition);
    net.store_transition({0, 1}, {1, 2}, thread_transition);
    net.store_transition({1, 2}, {0, 0}, broadcast_transition);
    net.store_transition({1, 0}, {2, 1}, thread_transition);
    net.index_transitions();
    net.init = OState(0);
    net.init.unbounded.insert(0);
    // The target needs two threads in local state 2 and cannot be reached. Entering 2 sets the
    // shared state from 0 to 1, and only the broadcast, which takes that thread out of 2, restores
    // 0. This is why fw_safe is expected.
    net.target_fw = OState(2);
    net.target_fw.bounded.add(2, 2);
    net.check_target = true;
    reset_coordination();
    execution_state = exec_successful;

    const std::string path = table_path("progress_fw.csv");
    std::ostringstream sink;
    std::streambuf* old = std::cout.rdbuf(sink.rdbuf());
    std::streambuf* old_stats = statsout.rdbuf(sink.rdbuf());
    boost::thread reporter(print_bw_stats, 1u, path);
    // Waiting for a row first ensures the reporter is already running when this very short search
    // starts.
    ASSERT_TRUE(wait_for_lines(path, 2));
    {
        lowerset_vec store(2, 3);
        boost::thread forward(do_fw_bfs, &net, 500u, &store, &shared_cmb_deque, true,
                              unordered_priority_set<OState const*>::small_first);
        forward.join();
    }
    reporter.join(); // ends by itself once the forward search is done
    // Both threads are joined by now, so neither can still be writing to sink when the buffers are
    // swapped back.
    std::cout.rdbuf(old);
    statsout.rdbuf(old_stats);
    EXPECT_TRUE(shared_fw_done);
    EXPECT_TRUE(fw_safe);
    EXPECT_GE(lines_of(path).size(), 2u);
}

TEST(HashStats, EmptyBucketsOnly)
{
    // The argument is only a minimum, so the expected text asks the set for its real bucket count.
    ostate_set_t set(10);
    std::ostringstream out;
    print_hash_stats(out, set);
    std::ostringstream expected;
    expected << "Maximum bucket size             : 0\n"
             << "Hash load factor                : 0\n"
             << "Max collisions                  : 0\n"
             << "Buckets of size 0               : " << set.bucket_count() << "\n";
    for (int k = 1; k <= 8; ++k)
        expected << "Buckets of size " << k << "               : 0\n";
    expected << "Buckets of size >9              : 0\n";
    EXPECT_EQ(out.str(), expected.str());
}

TEST(HashStats, ABucketOfNineIsCountedAsNineOrMore)
{
    ostate_set_t set(10);
    set.max_load_factor(1000); // no rehash while the bucket fills
    std::vector<std::unique_ptr<OState>> states;
    // Tries shared values 0, 1, 2 and so on, keeping those that hash to bucket 0 until it holds
    // nine. The set stores bare pointers, so states must own the objects while the statistics are
    // printed.
    for (unsigned shared = 0; set.size() < 9; ++shared) {
        auto s = std::make_unique<OState>(shared);
        if (set.bucket(s.get()) == 0) {
            set.insert(s.get());
            states.push_back(std::move(s));
        }
    }
    std::ostringstream out;
    print_hash_stats(out, set);
    const std::string text = out.str();
    EXPECT_NE(text.find("Maximum bucket size             : 9\n"), std::string::npos) << text;
    // Collisions are counted as all elements of the fullest bucket, so nine entries give 9, not 8.
    EXPECT_NE(text.find("Max collisions                  : 9\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Buckets of size 8               : 0\n"), std::string::npos) << text;
    // Sizes 0 to 8 have rows of their own, and this last row also takes a bucket of exactly nine.
    EXPECT_NE(text.find("Buckets of size >9              : 1\n"), std::string::npos) << text;
}

/*
 * Runs do_fw_bfs on small hand-written nets and checks the verdict flags, the counters and the
 * exact text it prints. The net, the state dimensions, the settings and the counters are globals,
 * so SetUp resets settings and counters while build fills the net; the two may run in either
 * order, but a setting a test changes must be assigned after SetUp. A capture_t then redirects the
 * streams, run does the search, and the expectations read the globals and the captured strings.
 */
#include "core/lowerset.h"
#include "core/ostate.h"
#include "core/types.h"
#include "forward/fw.h"
#include "model/net.h"
#include "process_state_guard.h"
#include "run/coordination.h"
#include "run/counters.h"
#include "run/limits.h"
#include "run/settings.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

typedef unordered_priority_set<OState const*> work_set_t;
typedef std::vector<unsigned> seq_t;

namespace {

// Reads as an arrow from shared s1, local l1 to shared s2, local l2: {0, 1, thread_transition, 1,
// 0} takes a thread in local 1 under shared 0 to local 0 under shared 1.
struct trans_t {
    unsigned s1, l1;
    trans_type type;
    unsigned s2, l2;
};

// Sends standard output and error and the two channels of the forward
// search to strings for the lifetime of the object.
struct capture_t {
    // The string streams must stay declared before the saved pointers: members are initialised in
    // declaration order, and the pointers' initialisers already hand out the buffers of these
    // streams.
    std::ostringstream out, err, stats, info;
    std::streambuf *old_out, *old_err, *old_stats, *old_info;
    capture_t()
        : old_out(std::cout.rdbuf(out.rdbuf())), old_err(std::cerr.rdbuf(err.rdbuf())),
          old_stats(statsout.rdbuf(stats.rdbuf())), old_info(fwinfo.rdbuf(info.rdbuf()))
    {
        // A channel that had no buffer carries the bad bit and would drop whatever is written to
        // it; the text reaches the strings only in a good state.
        statsout.clear();
        fwinfo.clear();
    }
    // The body runs before the members are destroyed, so the streams get their old buffers back
    // while the string buffers still exist.
    ~capture_t()
    {
        std::cout.rdbuf(old_out);
        std::cerr.rdbuf(old_err);
        statsout.rdbuf(old_stats);
        fwinfo.rdbuf(old_info);
    }
};

// A local listed twice in `bounded` stands for two threads, one listed in `unbounded` for any
// number of them: make_state(0, {1, 1}, {2}) prints as 0|1,1/2.
OState make_state(unsigned shared, seq_t bounded, seq_t unbounded = {})
{
    return OState(shared, bounded.begin(), bounded.end(), unbounded.begin(), unbounded.end());
}

// Counts overlapping matches too, because the search resumes one character after the last hit. A
// leading newline in `what` ties the match to the start of a line.
std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

class ForwardSearch : public testing::Test
{
protected:
    // The test framework calls this once per test, so tests that search several times call it
    // again before each search; otherwise f_its and the maxima would carry over. It leaves the net
    // alone.
    void SetUp() override
    {
        reset_coordination();
        execution_state = exec_successful;
        max_fw_width = 0;
        fw_threshold = 0;
        print_hash_info = false;
        fw_weight = 0;
        kfw = -1;
        f_its = 0;
        accelerations = 0;
        max_accel_depth = 0;
        max_depth_checked = 0;
        ctr_fw_maxdepth = 0;
        ctr_fw_maxwidth = 0;
        // A default ptime is not_a_date_time, which marks that no projection has been found yet.
        last_new_prj_found = boost::posix_time::ptime();
    }

    // Replaces the global net. BState and OState keep their own copies of the dimensions, so both
    // are set, and the transitions are indexed once the last one is stored.
    void build(unsigned S, unsigned L, const std::vector<trans_t>& ts, const OState& init, const OState& target)
    {
        net.reset();
        BState::S = OState::S = S;
        BState::L = OState::L = L;
        for (const auto& t : ts)
            net.store_transition({t.s1, t.l1}, {t.s2, t.l2}, t.type);
        net.index_transitions();
        net.init = init;
        net.target_fw = target;
        net.check_target = true;
    }

    // `k` bounds the size of the projections kept in the store, and 0 keeps none; `acc_bound`
    // limits how far back acceleration compares ancestors. The store is local, so nothing learned
    // in one search reaches the next.
    void run(unsigned k = 2, unsigned acc_bound = 500, work_set_t::order_t order = work_set_t::small_first)
    {
        lowerset_vec store(k, static_cast<unsigned>(BState::S));
        mu_list out;
        do_fw_bfs(&net, acc_bound, &store, &out, false, order);
        EXPECT_TRUE(out.empty()) << "nothing is published without publish";
    }

    // As a member it is constructed before SetUp runs and destroyed after the test body, so it
    // spans every change the test makes to the globals.
    const process_state_guard guard;
};

// With no transitions the initial state 0/0 is the one state expanded. Its unbounded local 0
// yields the projections {0} and {0,0} at store bound 2, hence two projections found.
TEST_F(ForwardSearch, StatisticsBlockOfASearchWithoutSuccessors)
{
    build(1, 2, {}, make_state(0, {}, {0}), make_state(0, {1}));
    for (bool hash_info : {false, true}) {
        SetUp();
        print_hash_info = hash_info;
        capture_t cap;
        run();
        EXPECT_EQ(f_its, 1u);
        EXPECT_TRUE(fw_safe);
        EXPECT_TRUE(shared_fw_done);
        EXPECT_TRUE(shared_fw_finised_first);
        const std::string head = "\n"
                                 "---------------------------------\n"
                                 "Forward statistics:\n"
                                 "---------------------------------\n"
                                 "fw finished first               : yes\n"
                                 "\n"
                                 "time to find projections        : 0\n"
                                 "forward-reachable global states : 1\n"
                                 "projections found               : 2\n"
                                 "\n"
                                 "accelerations                   : 0\n"
                                 "max acceleration depth checked  : 0\n"
                                 "max acceleration depth          : 0\n";
        const std::string tail = "---------------------------------\n"
                                 "max. forward depth checked      : 0\n"
                                 "max. forward width checked      : 1\n"
                                 "---------------------------------\n"
                                 "state blocked                   : no\n"
                                 "---------------------------------\n";
        const std::string stats = cap.stats.str();
        if (!hash_info) {
            EXPECT_EQ(stats, head + tail);
        } else {
            // These must be fatal: once the head matches, the text is longer than the tail, so the
            // subtraction below cannot wrap around, and the middle part can be cut out.
            ASSERT_EQ(stats.substr(0, head.size()), head);
            ASSERT_EQ(stats.substr(stats.size() - tail.size()), tail);
            const std::string hash = stats.substr(head.size(), stats.size() - head.size() - tail.size());
            // The first 35 characters are the label; the size behind it is left unchecked.
            EXPECT_EQ(hash.substr(0, 35), "\nMaximum bucket size             : ");
            EXPECT_EQ(count(hash, "\nBuckets of size "), 10u);
            EXPECT_EQ(count(hash, "Buckets of size >9              : "), 1u);
        }
        EXPECT_EQ(cap.info.str(), "Exploring: 0/0 (depth: 0)\n"
                                  "fw while exit\n"
                                  "fw first\n");
    }
}

TEST_F(ForwardSearch, PrintsTheTraceToTheCoveringSuccessor)
{
    // The expected trace runs backwards, from the covering state to the initial one. In the first
    // case local 0 is unbounded, so it still appears in 1|1/0 after a thread has left it.
    struct Case {
        std::vector<trans_t> net;
        OState init, target;
        std::string trace;
    } cases[] = {
        {{{0, 0, thread_transition, 1, 1}}, make_state(0, {}, {0}), make_state(1, {1}), "1|1/0\n0/0\n"},
        {{{0, 0, thread_transition, 0, 1}, {0, 1, thread_transition, 0, 2}},
         make_state(0, {0}),
         make_state(0, {2}),
         "0|2\n0|1\n0|0\n"},
        // The initial state itself covers the target.
        {{}, make_state(0, {}, {0}), make_state(0, {0, 0}), "0/0\n"},
    };
    for (const auto& c : cases) {
        SetUp();
        build(2, 3, c.net, c.init, c.target);
        capture_t cap;
        run();
        EXPECT_FALSE(fw_safe);
        EXPECT_TRUE(shared_fw_done);
        EXPECT_EQ(cap.out.str(), "FW TACE\n-------\n" + c.trace + "-------\n");
        EXPECT_EQ(cap.err.str(), "Forward trace to target covering state found\n");
    }
}

// Local 1 stays empty, so the horizontal moves are never enabled and the target 3|1 is out of
// reach. That leaves the four states 0|0, 1|0, 2|0 and 3|0, and the count must not depend on the
// order of the work set.
TEST_F(ForwardSearch, ExpandsAStateReachedTwiceOnce)
{
    // 0|0 reaches 3|0 through 1|0 and through 2|0; the horizontal moves keep
    // shared states 1 and 2 from being crossed inside one expansion.
    const std::vector<trans_t> diamond = {
        {0, 0, thread_transition, 1, 0}, {0, 0, thread_transition, 2, 0}, {1, 0, thread_transition, 3, 0},
        {2, 0, thread_transition, 3, 0}, {1, 1, thread_transition, 1, 1}, {2, 1, thread_transition, 2, 1},
    };
    for (auto order : {work_set_t::small_first, work_set_t::large_first, work_set_t::random}) {
        SetUp();
        build(4, 2, diamond, make_state(0, {0}), make_state(3, {1}));
        capture_t cap;
        run(2, 500, order);
        EXPECT_EQ(f_its, 4u) << order;
        EXPECT_EQ(count(cap.info.str(), "Exploring: 3|0 (depth: 2)"), 1u) << order;
        EXPECT_EQ(count(cap.stats.str(), "forward-reachable global states : 4\n"), 1u) << order;
        EXPECT_EQ(ctr_fw_maxdepth, 2u);
        EXPECT_TRUE(fw_safe);
    }
}

TEST_F(ForwardSearch, AcceleratesGrowingCounts)
{
    // One thread after another moves from the unbounded local 0 to 1: the
    // second step accelerates 0|1,1/0 against 0|1/0 to 0/0,1; the successor
    // of 0/0,1 is itself, which is above 0|1/0 too (nothing left to turn
    // into omega), and is dropped as already reached.
    build(1, 2, {{0, 0, thread_transition, 0, 1}}, make_state(0, {}, {0}), make_state(0, {2}));
    capture_t cap;
    run();
    // The first acceleration is at depth 1, 0|1,1/0 against its parent 0|1/0. The second is at
    // depth 2: the successor of 0/0,1 equals its parent but lies above its grandparent.
    EXPECT_EQ(accelerations, 2u);
    EXPECT_EQ(max_accel_depth, 2u);
    EXPECT_EQ(max_depth_checked, 2u);
    EXPECT_EQ(f_its, 3u);
    EXPECT_EQ(count(cap.info.str(), "Exploring: 0/0,1 (depth: 2)"), 1u);
}

// The successor 1|1 would cover the target, but with its single thread it is already blocked at a
// bound of 1. fw_safe therefore stays true for a coverable target, and is a verdict only when no
// state was blocked.
TEST_F(ForwardSearch, BlockingByWidthHidesTheTargetAndLeavesTheSearchUndone)
{
    build(2, 2, {{0, 0, thread_transition, 1, 1}}, make_state(0, {0}), make_state(1, {1}));
    max_fw_width = 1;
    capture_t cap;
    run();
    EXPECT_TRUE(fw_safe);
    EXPECT_TRUE(fw_state_blocked);
    EXPECT_FALSE(shared_fw_done);
    EXPECT_FALSE(shared_fw_finised_first);
    EXPECT_EQ(cap.out.str(), "");
    EXPECT_EQ(count(cap.info.str(), "1|1 blocked\n"), 1u);
    EXPECT_EQ(count(cap.info.str(), "fw not first\n"), 1u);
    EXPECT_EQ(count(cap.stats.str(), "state blocked                   : yes\n"), 1u);
    EXPECT_EQ(count(cap.stats.str(), "fw finished first               : no\n"), 1u);
}

TEST_F(ForwardSearch, StopsWhenTheBackwardSearchIsDone)
{
    build(2, 2, {{0, 0, thread_transition, 1, 1}}, make_state(0, {0}), make_state(1, {1}));
    // Set before the search starts, so the search ends without expanding a single state. It still
    // reports itself done, but not first, and fw_safe says nothing about the target, which 1|1
    // would cover.
    shared_bw_done = true;
    capture_t cap;
    run();
    EXPECT_EQ(f_its, 0u);
    EXPECT_TRUE(fw_safe);
    EXPECT_TRUE(shared_fw_done);
    EXPECT_FALSE(shared_fw_finised_first);
    EXPECT_EQ(count(cap.stats.str(), "fw finished first               : no\n"), 1u);
}

TEST_F(ForwardSearch, IdleThresholdBlocksAfterAThousandIterationsAndIsAnnouncedOnce)
{
    // 1100 single threads moving one by one from 0 to 1: a chain of 1101
    // states, none with a projection (the store bound is 0).
    const seq_t zeros(1100, 0);
    build(1, 2, {{0, 0, thread_transition, 0, 1}}, make_state(0, zeros), make_state(0, {2}));
    fw_threshold = 5;
    std::string announced;
    // The second pass shows that the announcement is made once per process: SetUp does not bring
    // it back, while the blocking itself happens in both passes.
    for (int run_no = 0; run_no < 2; ++run_no) {
        SetUp();
        fw_threshold = 5;
        capture_t cap;
        // Store bound 0 leaves the search without new projections, which is the idleness the
        // threshold watches. Acceleration bound 1 keeps the ancestor walk short on this long
        // chain; it could not succeed anyway, since the number of threads stays 1100.
        run(0, 1);
        EXPECT_EQ(f_its, 1000u);
        EXPECT_TRUE(fw_state_blocked);
        EXPECT_EQ(count(cap.info.str(), " blocked\n"), 1u);
        announced += cap.out.str();
    }
    EXPECT_EQ(announced, "threshold reached\n");
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Left out under the address and thread sanitizers, which reserve huge address ranges that do not
// fit under an address space limit. The states run 0/1, 0|0/1, 0|0,0/1 and so on: each round puts
// one more thread in local 0, and the broadcast finds local 2 empty.
TEST_F(ForwardSearch, MemoryExhaustionEndsTheSearchWithMemout)
{
    // Shared 1 is crossed inside each expansion and its broadcast marks every
    // state as reached by a broadcast, so nothing is accelerated and the
    // bounded count of local 0 grows without end.
    build(2, 3, {{0, 1, thread_transition, 1, 0}, {1, 2, broadcast_transition, 0, 2}}, make_state(0, {}, {1}),
          make_state(0, {2}));
    silence(fwinfo);
    silence(statsout);
    // The statement runs in a child process, so the limit and the exhausted memory do not touch
    // the other tests. The limit is the current size plus 96 MiB. Exit code 0 needs the memout
    // state, a soft limit raised back to unlimited by the search, and over 100 iterations, which
    // shows that growth and not the start used up the memory.
    EXPECT_EXIT(
        {
            struct rlimit lim;
            getrlimit(RLIMIT_AS, &lim);
            lim.rlim_cur = memReadStat() * static_cast<rlim_t>(getpagesize()) + (rlim_t(96) << 20);
            setrlimit(RLIMIT_AS, &lim);
            run();
            getrlimit(RLIMIT_AS, &lim);
            const bool lifted = lim.rlim_cur == RLIM_INFINITY;
            std::exit(execution_state == exec_memout && lifted && f_its > 100 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "FATAL ERROR: forward exploration reached the memory limit\n");
}
#endif

} // namespace

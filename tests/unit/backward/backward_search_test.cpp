// The backward search loop on tiny nets: verdicts, seeding around the
// target, the statistics block, the end when the forward search finished
// first, trace writing and replay, memory exhaustion, and the consistency
// checker's own ability to spot broken bookkeeping.
#include "backward/bw_checks.h"
#include "backward/trace.h"
#include "backward_net.h"
#include "process_state_guard.h"
#include "run/counters.h"
#include "run/keyprio.h"
#include "run/settings.h"

#include <gtest/gtest.h>

#include <iostream>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// Allocation fault injection: when armed with n > 0, the n-th following
// allocation fails with std::bad_alloc (once).
static std::atomic<long> fail_allocation_in{0};

// The countdown works by decrement: armed with 3, the first two calls leave 2 and 1, and the third
// reaches 0 and throws. Zero also means disarmed, so the allocations after the failed one succeed
// again, which lets the code under test report the failure.
void* operator new(std::size_t n)
{
    if (fail_allocation_in.load() > 0 && --fail_allocation_in == 0)
        throw std::bad_alloc();
    // malloc may answer a request for zero bytes with null, which would look like exhausted memory
    // here, so at least one byte is asked for.
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
// The library's temporary buffers (stable_sort) ask for nothrow memory and
// give it back through the plain delete below: it must come from malloc too.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    // Both forms of new share one countdown, so an n counts throwing and nothrow requests
    // together. This one is noexcept and must report the injected failure as null.
    if (fail_allocation_in.load() > 0 && --fail_allocation_in == 0)
        return nullptr;
    return std::malloc(n ? n : 1);
}
// The replaced operators pair malloc with free; GCC cannot see that through
// inlined new-expressions and warns.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept
{
    std::free(p);
}
// The size is ignored because free does not need it. Each form of delete has to end in free, since
// the memory came from malloc.
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
// The language calls this form when a constructor throws inside a nothrow new-expression.
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

typedef unordered_priority_set<BState const*> pset_t;

// Captures what a channel writes while it lives.
class capture_t
{
public:
    explicit capture_t(std::ostream& channel) : os(channel), old(channel.rdbuf(text.rdbuf())) {}
    ~capture_t() { os.rdbuf(old); }
    std::string str() const { return text.str(); }

private:
    std::ostream& os;
    std::ostringstream text;
    std::streambuf* old;
};

// Returns what follows the prefix on each matching line, in the order written: with the prefix
// "processing ", the line "processing 0|1" gives "0|1". Tests use it to turn a log into a list of
// states they can compare.
std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    // Searching backwards from position 0 can match only at the start of the line, so a prefix in
    // the middle of a line does not count.
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line.substr(prefix.size()));
    return out;
}

class BackwardSearch : public ::testing::Test
{
protected:
    // The search is steered by globals, so each test starts from the same values. The consistency
    // checks are switched on, so the searches run here also exercise the store checker.
    void SetUp() override
    {
        bw_test::silence_all();
        run_consistency_checks = true;
        defer = false;
        bw_weight = 0;
    }
    // As a member it is constructed before SetUp runs, so it sees the globals as they were before
    // the assignments there.
    const process_state_guard guard; // restored after TearDown
};

// The field coverable is the expected answer about the target; the search reports the opposite
// sense, safe.
struct verdict_case_t {
    const char* tts;
    const char* target;
    bool coverable;
};

TEST_F(BackwardSearch, TinyNetsVerdicts)
{
    // The first line of a net gives the number of shared states and of locals, and each further
    // line is one transition. In the first row a single thread goes from local 0 to 1 under shared
    // state 0, which reaches 0|1; without that transition, in the second row, nothing does.
    const verdict_case_t cases[] = {
        {"1 2\n0 0 -> 0 1\n", "0|1", true},     {"1 2\n", "0|1", false},
        {"1 2\n0 0 -> 0 1\n", "0|1,1", true},   // parameterized: two threads move
        {"2 2\n0 0 -> 1 1\n", "1|1,1", false},  // the first move leaves shared state 0
        {"2 2\n0 0 ~> 1 1\n", "1|1,1", true},   // a broadcast moves them all
        {"1 2\n0 0 +> 0 1\n", "0|1,1,1", true}, // one thread spawns many
        {"1 1\n0 0 -> 0 0\n", "0|0", true},     // the target lies below the initial state
    };
    for (const verdict_case_t& c : cases) {
        SCOPED_TRACE(std::string(c.tts) + " target " + c.target);
        // The order in which waiting states are taken may change the work done but not the
        // verdict, so each row runs under all three orders.
        for (auto order : {pset_t::small_first, pset_t::large_first, pset_t::random}) {
            // The net is loaded again for each order, so no run starts from what the one before it
            // left behind.
            bw_test::load_net(c.tts, c.target);
            const bw_test::bw_result_t r = bw_test::run_backward(2, order);
            EXPECT_EQ(r.safe, !c.coverable);
            // Finding the target coverable is a result, not a failure, so both verdicts end with
            // the same execution state.
            EXPECT_EQ(r.execution, exec_successful);
            const std::string message =
                std::string("Backward trace to coverable state found; target ") + c.target + " is coverable\n";
            // The whole error text is compared, so a run that finds the target safe must write
            // nothing there.
            EXPECT_EQ(r.err, c.coverable ? message : "");
        }
    }
}

TEST_F(BackwardSearch, SeedsSleepUntilTheTargetNeedsThem)
{
    // The field woken lists the roots that left their sleep for this target, and processed lists
    // the states that were expanded. A net without transitions has no predecessors, so only the
    // seeds show up in either list.
    struct seed_case_t {
        const char* target;
        std::vector<std::string> woken;
        std::vector<std::string> processed;
    };
    // Three locals, initial state 0/0: the complement roots are 0|1 and 0|2.
    const seed_case_t cases[] = {
        {"0|1,1", {"0|1"}, {"0|1"}}, // above one root: only that root wakes
        {"0|1", {}, {"0|1"}},        // equal to a root: the root stands for it, expanded first
        {"0|1,2", {"0|1", "0|2"}, {"0|1", "0|2"}},
    };
    for (const seed_case_t& c : cases) {
        SCOPED_TRACE(c.target);
        bw_test::load_net("1 3\n", c.target);
        std::ostringstream log;
        std::streambuf* old = bout.rdbuf(log.rdbuf());
        const bw_test::bw_result_t r = bw_test::run_backward(2, pset_t::small_first);
        // The channel gets its own buffer back before log goes out of scope; otherwise later
        // output would go to a destroyed buffer.
        bout.rdbuf(old);
        EXPECT_TRUE(r.safe);
        std::vector<std::string> woken = lines_starting(log.str(), "target dependant wake up: ");
        std::vector<std::string> processed = lines_starting(log.str(), "processing ");
        // Both lists are sorted because the order among the roots is not what is tested. The
        // target 0|1,2 lies above 0|1 and 0|2, and either may come first.
        std::sort(woken.begin(), woken.end());
        std::sort(processed.begin(), processed.end());
        EXPECT_EQ(woken, c.woken);
        EXPECT_EQ(processed, c.processed);
    }
}

TEST_F(BackwardSearch, MakesRootsOnlyForTheLocalsAndSharedStatesItTouches)
{
    struct lazy_case_t {
        const char* tts;
        const char* target;
        bool coverable;
        std::vector<std::string> roots; // in the order made
    };
    // In the second row, undoing 1 1 -> 2 2 from 2|2,2 gives 1|1,2, and undoing 0 0 -> 1 1 from
    // that gives 0|0,2. This is how shared states 2, 1 and 0 come into play while the other 997
    // never do.
    const lazy_case_t cases[] = {
        // Of 1000 locals the search meets 1 (the target's) and then finds
        // 0|0 below the initial state.
        {"1 1000\n0 0 -> 0 1\n", "0|1", true, {"0|1"}},
        // Of 1000 shared states the search meets 0, 1 and 2 only, and of the
        // locals 1 and 2 (0 is covered by the initial state).
        {"1000 3\n0 0 -> 1 1\n1 1 -> 1 0\n1 1 -> 2 2\n", "2|2,2", false, {"2|2", "1|1", "1|2", "0|2"}},
    };
    for (const lazy_case_t& c : cases) {
        SCOPED_TRACE(c.tts);
        bw_test::load_net(c.tts, c.target);
        std::ostringstream log;
        std::streambuf* old = bout.rdbuf(log.rdbuf());
        const bw_test::bw_result_t r = bw_test::run_backward(2, pset_t::small_first);
        bout.rdbuf(old);
        EXPECT_EQ(r.safe, !c.coverable);
        // Unlike the wake-up lists above, this one is compared unsorted, so the order in which
        // roots are made is part of the expectation.
        EXPECT_EQ(lines_starting(log.str(), "root "), c.roots);
    }
}

// The net is small enough to count by hand. The only predecessor of 0|1 is 0|0, which the initial
// state covers, so there is one work iteration, one initial intersection, one prune iteration and
// no new predecessor.
TEST_F(BackwardSearch, StatisticsBlock)
{
    bw_test::load_net("1 2\n0 0 -> 0 1\n", "0|1");
    std::ostringstream stats;
    std::streambuf* old = statsout.rdbuf(stats.rdbuf());
    const bw_test::bw_result_t r = bw_test::run_backward(2, pset_t::small_first);
    statsout.rdbuf(old);
    EXPECT_FALSE(r.safe);
    const std::string dashes = "---------------------------------\n";
    // The block is compared character for character, so a change to a label, its padding or the
    // order of the lines in the printing code must be repeated here.
    const std::string expected = "\n" + dashes + "Backward statistics:\n" + dashes +
                                 "bw finished first               : yes\n"
                                 "\n"
                                 "iterations                      : 2\n"
                                 "- work iterations               : 1\n"
                                 "- prune iterations              : 1\n"
                                 "- foward prune cycles           : 0\n"
                                 "- backward prune cycles         : 1\n"
                                 "\n"
                                 "oracle dequeues                 : 0\n"
                                 "- pruned                        : 0\n"
                                 "- known                         : 0\n"
                                 "\n"
                                 "new predecessors                : 0\n"
                                 "existing predecessors           : 0\n"
                                 "\n"
                                 "locally_minimal                 : 0\n"
                                 "- neq_le (max matched)          : 0 (0)\n"
                                 "- neq_nge_nle                   : 0\n"
                                 "locally_non_minimal             : 0\n"
                                 "- neq_ge (max matched)          : 0 (0)\n"
                                 "- eq                            : 0\n"
                                 "\n"
                                 "globally_minimal                : 0\n"
                                 "- neq_le (max matched)          : 0 (0)\n"
                                 "- neq_nge_nle                   : 0\n"
                                 "globally_non_minimal            : 0\n"
                                 "- neq_ge (max matched)          : 0 (0)\n"
                                 "\n"
                                 "lowerset intersections          : 1\n"
                                 "- initial_intersect             : 1\n"
                                 "- root_intersect                : 0\n"
                                 "- lowerset_intersect            : 0\n"
                                 "\n"
                                 "locally_pruned                  : 0\n" +
                                 dashes +
                                 "max. backward depth checked     : 0\n"
                                 "max. backward width checked     : 1\n" +
                                 dashes +
                                 "osz_max                         : 0\n"
                                 "nsz_max                         : 0\n"
                                 "msz_max                         : 1\n"
                                 "dsz_max                         : 0\n"
                                 "wsz_max                         : 1\n" +
                                 dashes;
    EXPECT_EQ(stats.str(), expected);
}

TEST_F(BackwardSearch, StopsWhenTheForwardSearchFinishedFirst)
{
    bw_test::load_net("1 2\n0 0 -> 0 1\n", "0|1");
    reset_coordination();
    // Set after the reset, so that the reset cannot undo it, and before the search starts, so that
    // the search finds the other side already done.
    shared_fw_done = true;
    // The first number is the same 2 that Pre2 receives, and the other two are the shared and
    // local counts from the first line of the net.
    complement_vec_t C(2, 1, 2);
    std::ostringstream stats, log;
    std::streambuf* old_stats = statsout.rdbuf(stats.rdbuf());
    std::streambuf* old_log = bout.rdbuf(log.rdbuf());
    Pre2(&net, 2, pset_t::small_first, &C, {}, false);
    statsout.rdbuf(old_stats);
    bout.rdbuf(old_log);
    // This net and target are coverable, as the verdict table shows. Here true says only that this
    // search found no trace before it gave way, not that the target is unreachable.
    EXPECT_TRUE(bw_safe);
    EXPECT_TRUE(shared_bw_done);
    EXPECT_FALSE(shared_bw_finised_first);
    EXPECT_EQ(witeration, 0u);
    EXPECT_NE(stats.str().find("bw finished first               : no\n"), std::string::npos);
    EXPECT_NE(log.str().find("bw not first\n"), std::string::npos);
}

// A system with a few dozen work iterations (from the checker's generator).
void load_busy_net()
{
    // Three tests share this net: the replay tests need a search with several states to choose
    // from, and the memory test needs one that allocates often. Making it smaller can break the
    // lower bounds they check.
    bw_test::load_net("4 4\n0 0 -> 1 1\n1 1 ~> 2 2\n2 2 +> 0 3\n0 3 -> 3 0\n3 0 -> 0 1\n1 2 -> 1 3\n2 1 -> 3 3\n",
                      "3|3,3");
}

TEST_F(BackwardSearch, AReplayedTraceRepeatsTheOrderOfAnyRun)
{
    const std::string input = (std::filesystem::temp_directory_path() / "kestrel_bw_replay.tts").string();
    load_busy_net();
    net.filename = input;
    // The header starts the trace file, so it is written before the search adds its lines. Its
    // path is derived from the same input name that the net now carries.
    write_trace_header(trace_path(input), BState::S, BState::L, 2);
    writetrace = true;
    std::ostringstream first;
    std::streambuf* old = bout.rdbuf(first.rdbuf());
    random_seed = 1;
    const bw_test::bw_result_t written = bw_test::run_backward(2, pset_t::random);
    // Writing is switched off before the second run, so the replay produces no trace of its own.
    // The file has to be closed before it is read, because it gets its final name only then.
    writetrace = false;
    close_trace();
    const std::vector<BState> trace = read_trace(trace_path(input));

    std::ostringstream second;
    bout.rdbuf(second.rdbuf());
    // A different seed would normally lead to a different random order, so equal orders show that
    // the trace, not the generator, decided.
    random_seed = 2;
    const bw_test::bw_result_t replayed = bw_test::run_backward(2, pset_t::random, trace);
    bout.rdbuf(old);
    std::remove(trace_path(input).c_str());

    const std::vector<std::string> order = lines_starting(first.str(), "processing ");

    // This guards against an empty success: two searches that expanded nothing would also have
    // equal orders.
    EXPECT_GT(order.size(), 5u);
    EXPECT_EQ(trace.size(), order.size());
    EXPECT_EQ(lines_starting(second.str(), "processing "), order);
    EXPECT_EQ(replayed.safe, written.safe);
}

TEST_F(BackwardSearch, AReplayEntryThatIsNotWaitingEndsTheSearchInconclusively)
{
    load_busy_net();
    // A state that is not waiting when the search begins, so the first entry fails. The message
    // counts entries from 1, and no work iteration takes place.
    const std::vector<BState> trace{BState("1|0,0,0", false)};
    std::ostringstream stats;
    std::streambuf* old = statsout.rdbuf(stats.rdbuf());
    const bw_test::bw_result_t r = bw_test::run_backward(2, pset_t::small_first, trace);
    statsout.rdbuf(old);
    EXPECT_EQ(r.execution, exec_unknown);
    EXPECT_NE(r.err.find("trace entry 1 (1|0,0,0) is not waiting to be expanded"), std::string::npos) << r.err;
    // The statistics are printed even when the search gives up without a verdict.
    EXPECT_NE(stats.str().find("Backward statistics:"), std::string::npos);
    EXPECT_EQ(witeration, 0u);
}

TEST_F(BackwardSearch, RunningOutOfMemoryEndsInAnOrderlyWay)
{
    unsigned fired = 0;
    // The steps grow about threefold, so the failure hits early setup, the first expansions and
    // later work in turn.
    for (long n : {1L, 3L, 10L, 30L, 100L, 300L, 1000L, 3000L}) {
        SCOPED_TRACE(n);
        load_busy_net();
        reset_coordination();
        // Built before the countdown is armed, so its allocations neither use up the count nor
        // fail outside the search.
        complement_vec_t C(2, static_cast<unsigned>(BState::S), static_cast<unsigned>(BState::L));
        std::ostringstream stats, err;
        std::streambuf* old_stats = statsout.rdbuf(stats.rdbuf());
        std::streambuf* old_err = std::cerr.rdbuf(err.rdbuf());
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable(); // a state under construction when memory ran out may be lost
#endif
        fail_allocation_in = n;
        Pre2(&net, 2, pset_t::small_first, &C, {}, false);
        // Zero means the n-th allocation was reached and failed. A search that needs fewer than n
        // leaves a remainder and ends normally. The value must be read before the next line clears
        // it.
        const bool hit = fail_allocation_in == 0;
        // Disarmed at once, since the checks below allocate too and could otherwise be hit by the
        // failure.
        fail_allocation_in = 0;
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
        std::cerr.rdbuf(old_err);
        statsout.rdbuf(old_stats);
        EXPECT_TRUE(shared_bw_done);
        EXPECT_NE(stats.str().find("Backward statistics:"), std::string::npos);
        if (hit) {
            ++fired;
            EXPECT_EQ(execution_state, exec_memout);
            EXPECT_EQ(err.str(), "FATAL ERROR: backward exploration reached the memory limit\n");
        }
        // The state is global and would otherwise carry exec_memout into the next round.
        execution_state = exec_successful;
    }
    // The largest counts may exceed what the search allocates, so six hits out of eight are
    // enough. Without this bound the test would pass even if no allocation had failed.
    EXPECT_GE(fired, 6u);
}

// The checker reports broken bookkeeping; each row breaks one promise in
// the stores of a finished small search state.
TEST_F(BackwardSearch, ConsistencyCheckerSpotsBrokenBookkeeping)
{
    BState::S = 1;
    BState::L = 3;
    complement_vec_t C(0, 1, 3);
    // The lambdas capture nothing, so they convert to plain function pointers. They receive the
    // stores, then the waiting root a, then the blocked state b.
    struct breakage_t {
        const char* name;
        void (*apply)(bw_stores_t&, BState*, BState*);
    };
    // The edge rows change one side only. Clearing blocked_by of b, for instance, leaves b in
    // blocks of a, so the two ends disagree.
    const breakage_t breakages[] = {
        {"pending state out of W", [](bw_stores_t& st, BState* a, BState*) { st.W.erase(keyprio_pair(a)); }},
        {"processed state still queued", [](bw_stores_t&, BState* a, BState*) { a->nb->status = BState::processed; }},
        {"blocking edge not mirrored", [](bw_stores_t&, BState*, BState* b) { b->bl->blocked_by.clear(); }},
        {"tree edge not mirrored", [](bw_stores_t&, BState* a, BState* b) { a->nb->pre.insert(b); }},
        {"maximal non-minimal state missing from O", [](bw_stores_t& st, BState*, BState* b) { st.O.erase(b); }},
        {"relation tag left", [](bw_stores_t&, BState* a, BState*) { a->fl = 1; }},
        {"candidate left", [](bw_stores_t& st, BState* a, BState*) { st.preds.push_back(a); }},
        {"root asleep below an awake blocked state",
         [](bw_stores_t& st, BState* a, BState*) {
             // A sleeping root must not wait in W, so a leaves it first. What remains wrong is
             // that b is awake while the root below it sleeps.
             st.W.erase(keyprio_pair(a));
             a->nb->sleeping = true;
         }},
        {"sleeping roots linked in a search tree",
         [](bw_stores_t& st, BState* a, BState* b) {
             st.W.erase(keyprio_pair(a));
             a->nb->sleeping = true;
             b->nb->sleeping = true; // nothing awake above a: only the tree edge is wrong
             // Both ends of the edge are written, so it is properly mirrored and only its presence
             // between sleeping roots can be reported.
             b->nb->pre.insert(a);
             a->nb->suc.insert(b);
         }},
    };
    for (const breakage_t& k : breakages) {
        SCOPED_TRACE(k.name);
        // Each row gets new stores and new states, so one breakage cannot hide behind another.
        bw_stores_t st(pset_t::small_first, &C);
        // a = 0|1, a root waiting in W; b = 0|1,2 blocked by it.
        auto* a = new BState("0|1", true);
        auto* b = new BState("0|1,2", true);
        a->nb->src = a;
        a->nb->is_source = true;
        a->nb->status = BState::pending;
        st.M.insert(a);
        st.W.push(keyprio_pair(a));
        b->nb->src = b;
        b->nb->is_source = true;
        b->nb->status = BState::blocked;
        st.N.insert(b);
        st.O.max_insert(b);
        a->bl->blocks.insert(b);
        b->bl->blocked_by.insert(a);
        // The untouched state must pass first. Otherwise a row could succeed because of an error
        // in this setup rather than its own breakage.
        ASSERT_EQ(check_backward_stores(st), "");
        k.apply(st, a, b);
        EXPECT_NE(check_backward_stores(st), "");
        // One row puts a into preds although M holds it already, so the extra entry is removed
        // before the stores are destroyed.
        st.preds.clear();
    }
}

} // namespace

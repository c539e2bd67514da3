// The checker's counted multiset of a state's threads against a brute-force
// twin, a std::multiset with one element per thread: random sequences of
// the operations the checker and the evidence search use, answers and
// contents compared after each step, and the relations on random pairs.
#include "check/thread_counts.h"
#include "check/witness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace {

typedef std::multiset<unsigned> twin_t;

std::vector<unsigned> listed(const twin_t& t)
{
    return {t.begin(), t.end()};
}

thread_counts random_counts(std::mt19937& rng, twin_t& twin)
{
    std::vector<unsigned> threads(rng() % 7);
    for (unsigned& l : threads)
        l = static_cast<unsigned>(rng() % 5);
    twin = twin_t(threads.begin(), threads.end());
    return thread_counts::of_threads(threads);
}

void expect_same(const thread_counts& ours, const twin_t& twin)
{
    ASSERT_EQ(ours.listed(), listed(twin));
    ASSERT_EQ(ours.size(), twin.size());
    ASSERT_EQ(ours.distinct(), std::set<unsigned>(twin.begin(), twin.end()).size());
    for (const thread_count_t& e : ours) {
        ASSERT_GE(e.count, 1u);
        ASSERT_EQ(e.count, twin.count(e.local));
    }
}

} // namespace

TEST(ThreadCounts, BehavesLikeAMultisetOfThreads)
{
    for (unsigned seed = 0; seed < 60; ++seed) {
        std::mt19937 rng(seed);
        twin_t twin;
        thread_counts ours = random_counts(rng, twin);
        for (int step = 0; step < 300; ++step) {
            const unsigned x = static_cast<unsigned>(rng() % 5);
            const unsigned n = static_cast<unsigned>(rng() % 4);
            switch (rng() % 5) {
            case 0:
                ours.add(x, n);
                for (unsigned i = 0; i < n; ++i)
                    twin.insert(x);
                break;
            case 1: {
                // Removing more than there is removes nothing and says so.
                const bool enough = twin.count(x) >= n;
                ASSERT_EQ(ours.remove(x, n), enough);
                for (unsigned i = 0; enough && i < n; ++i)
                    twin.erase(twin.find(x));
                break;
            }
            case 2:
                ASSERT_EQ(ours.remove_all(x), twin.erase(x));
                break;
            case 3:
                ours = random_counts(rng, twin);
                break;
            default:
                ASSERT_EQ(ours.count(x), twin.count(x));
                ASSERT_EQ(ours.contains(x), twin.count(x) != 0);
                break;
            }
            expect_same(ours, twin);
        }
    }
}

TEST(ThreadCounts, RelationsAndTextsMatchThoseOfTheThreadLists)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 5000; ++round) {
        twin_t ta, tb;
        const thread_counts a = random_counts(rng, ta), b = random_counts(rng, tb);
        const std::vector<unsigned> la = listed(ta), lb = listed(tb);
        SCOPED_TRACE(::testing::PrintToString(la) + " vs " + ::testing::PrintToString(lb));
        EXPECT_EQ(threads_within(a, b), std::includes(lb.begin(), lb.end(), la.begin(), la.end()));
        EXPECT_EQ(a == b, la == lb);
        EXPECT_EQ(a < b, la < lb);
        // The text lists the threads ascending and reads back as the same state.
        const global_state_t s{3, a};
        std::string text = "3|";
        for (std::size_t i = 0; i < la.size(); ++i)
            text += (i ? "," : "") + std::to_string(la[i]);
        EXPECT_EQ(state_text(s), text);
        EXPECT_EQ(parse_state(text), s);
    }
}

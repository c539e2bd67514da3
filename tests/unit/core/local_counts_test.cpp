// The counted multiset of a state's threads against a brute-force twin, a
// std::multiset with one element per thread: random sequences of every
// operation the engines use (building, adding, removing, the copy with one
// change), the answers and contents compared after each step, with large
// counts and locals now and then; and the relations (inclusion, equality,
// the order of thread lists, the hash) and the covering orders of forward
// and backward states on random pairs.
#include "core/bstate.h"
#include "core/hash.h"
#include "core/local_counts.h"
#include "core/ostate.h"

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

void insert_n(twin_t& t, unsigned n, unsigned x)
{
    for (unsigned i = 0; i < n; ++i)
        t.insert(x);
}

void expect_same(const local_counts& ours, const twin_t& twin)
{
    ASSERT_EQ(listed_threads(ours), listed(twin));
    ASSERT_EQ(ours.size(), twin.size());
    ASSERT_EQ(ours.empty(), twin.empty());
    ASSERT_EQ(ours.distinct(), std::set<unsigned>(twin.begin(), twin.end()).size());
    unsigned last = 0;
    for (auto it = ours.begin(); it != ours.end(); ++it) {
        ASSERT_GE(it->count, 1u);
        ASSERT_EQ(it->count, twin.count(it->local));
        if (it != ours.begin()) {
            ASSERT_LT(last, it->local) << "entries strictly ascending";
        }
        last = it->local;
    }
}

// A random multiset over locals 0..5 and its twin.
local_counts random_counts(std::mt19937& rng, twin_t& twin, unsigned most = 8)
{
    std::vector<unsigned> threads(rng() % (most + 1));
    for (unsigned& l : threads)
        l = static_cast<unsigned>(rng() % 6);
    twin = twin_t(threads.begin(), threads.end());
    return local_counts(threads.begin(), threads.end());
}

std::uint64_t listed_hash(const twin_t& t)
{
    std::uint64_t h = hash_seed(0);
    for (unsigned l : t)
        h = hash_step(h, l);
    return h;
}

} // namespace

namespace {

// One random operation on both sides: an add, a removal, a copy changed
// once, a rebuild from entries or at random, or a look-up compared.
void random_step(std::mt19937& rng, local_counts& ours, twin_t& twin)
{
    // Now and then a local beyond 2^24 or a count of hundreds.
    const unsigned x =
        rng() % 16 == 0 ? (1u << 24) + static_cast<unsigned>(rng() % 2) : static_cast<unsigned>(rng() % 6);
    const unsigned n =
        rng() % 12 == 0 ? 200 + static_cast<unsigned>(rng() % 150) : static_cast<unsigned>(rng() % 4);
    switch (rng() % 8) {
    case 0:
    case 1:
        ours.add(x, n);
        insert_n(twin, n, x);
        break;
    case 2: {
        // Remove at most what is there, as the engines do.
        const unsigned m = std::min<unsigned>(n, static_cast<unsigned>(twin.count(x)));
        ours.remove(x, m);
        for (unsigned i = 0; i < m; ++i)
            twin.erase(twin.find(x));
        break;
    }
    case 3:
        ASSERT_EQ(ours.remove_all(x), twin.erase(x));
        break;
    case 4: {
        // The copy with one change leaves the source as it was.
        const local_counts before = ours;
        local_counts copy = ours;
        copy.add(x);
        ASSERT_EQ(ours, before);
        twin_t t = twin;
        t.insert(x);
        expect_same(copy, t);
        break;
    }
    case 5: {
        // From entries in any order, a local repeating: counts add up.
        std::vector<local_count_t> entries;
        twin.clear();
        for (unsigned i = rng() % 5; i > 0; --i) {
            const local_count_t e{static_cast<unsigned>(rng() % 6), static_cast<unsigned>(rng() % 3)};
            entries.push_back(e);
            insert_n(twin, e.count, e.local);
        }
        ours = local_counts(entries.begin(), entries.end());
        break;
    }
    case 6:
        ours = random_counts(rng, twin);
        break;
    default:
        ASSERT_EQ(ours.count(x), twin.count(x));
        ASSERT_EQ(ours.contains(x), twin.count(x) != 0);
        ASSERT_EQ(ours.find(x) == ours.end(), twin.count(x) == 0);
        break;
    }
}

} // namespace

TEST(LocalCounts, BehavesLikeAMultisetOfThreads)
{
    for (unsigned seed = 0; seed < 60; ++seed) {
        std::mt19937 rng(seed);
        twin_t twin;
        local_counts ours = random_counts(rng, twin);
        for (int step = 0; step < 300; ++step) {
            ASSERT_NO_FATAL_FAILURE(random_step(rng, ours, twin));
            expect_same(ours, twin);
        }
    }
}

TEST(LocalCounts, RelationsAndHashMatchThoseOfTheThreadLists)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 5000; ++round) {
        twin_t ta, tb;
        const local_counts a = random_counts(rng, ta, 6);
        local_counts b = random_counts(rng, tb, 6);
        if (rng() % 4 == 0) { // often equal or included, built another way
            b = a;
            tb = ta;
            const unsigned x = static_cast<unsigned>(rng() % 6);
            b.add(x, 300);
            b.remove(x, 300);
            if (rng() % 2) {
                b.add(x);
                tb.insert(x);
            }
        }
        const std::vector<unsigned> la = listed(ta), lb = listed(tb);
        SCOPED_TRACE(::testing::PrintToString(la) + " vs " + ::testing::PrintToString(lb));
        EXPECT_EQ(a <= b, std::includes(lb.begin(), lb.end(), la.begin(), la.end()));
        EXPECT_EQ(a == b, la == lb);
        EXPECT_EQ(a < b, la < lb);
        EXPECT_EQ(hash_locals(hash_seed(0), a), listed_hash(ta)) << "few threads: the hash of the list";
        if (a == b) {
            EXPECT_EQ(hash_locals(hash_seed(0), a), hash_locals(hash_seed(0), b));
        }
    }
}

TEST(LocalCounts, ManyThreadsInOneLocalAreOneEntry)
{
    local_counts m;
    m.add(3, 1000000);
    m.add(1);
    EXPECT_EQ(m.size(), 1000001u);
    EXPECT_EQ(m.distinct(), 2u);
    local_counts fewer = m;
    fewer.remove(3);
    EXPECT_TRUE(fewer <= m);
    EXPECT_FALSE(m <= fewer);
    EXPECT_TRUE(fewer < m) << "the shorter list of threads of local 3, followed by nothing";
    // Above the limit the count is mixed once: different counts hash apart,
    // and never like a state listing another local instead.
    EXPECT_NE(hash_locals(0, m), hash_locals(0, fewer));
    local_counts listed_other{1};
    listed_other.add(static_cast<unsigned>(1000000));
    EXPECT_NE(hash_locals(0, m), hash_locals(0, listed_other));
    EXPECT_EQ(m.remove_all(3), 1000000u);
    EXPECT_EQ(m, (local_counts{1}));
}

// The covering orders of states (omega locals included) against their
// definition on thread counts: every local of the smaller state is an omega
// local of the larger one or has at least as many threads there.
TEST(LocalCounts, StateCoveringOrdersMatchTheirDefinition)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 5000; ++round) {
        twin_t ta, tb;
        const local_counts a = random_counts(rng, ta, 5), b = random_counts(rng, tb, 5);
        std::set<unsigned> ua, ub;
        for (unsigned l = 0; l < 6; ++l) {
            if (!a.contains(l) && rng() % 4 == 0)
                ua.insert(l);
            if (!b.contains(l) && rng() % 4 == 0)
                ub.insert(l);
        }
        const OState oa(0, a.begin(), a.end(), ua.begin(), ua.end());
        const OState ob(0, b.begin(), b.end(), ub.begin(), ub.end());
        bool expected = true;
        for (unsigned l = 0; l < 6; ++l) {
            const bool in_a = ta.count(l) != 0 || ua.count(l) != 0;
            if (in_a && !ub.count(l) && (ua.count(l) || ta.count(l) > tb.count(l)))
                expected = false;
        }
        EXPECT_EQ(oa <= ob, expected);
        const BState ba(0, a, false);
        bool backward = true;
        for (unsigned l = 0; l < 6; ++l)
            if (ta.count(l) && !ub.count(l) && ta.count(l) > tb.count(l))
                backward = false;
        EXPECT_EQ(ba <= ob, backward);
        EXPECT_EQ(ba <= BState(0, b, false), a <= b);
    }
}

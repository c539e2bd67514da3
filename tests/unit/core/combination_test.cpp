#include "core/combination.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

typedef std::vector<unsigned> seq_t;

// Every distinct sub-multiset of size m of the ascending sequence v, in
// lexicographic order, by trying every subset of positions.
static std::vector<seq_t> brute_selections(const seq_t& v, std::size_t m)
{
    // The set merges equal selections taken from different positions and supplies the
    // lexicographic order. For {1, 2, 2} and m = 2 the masks 011 and 101 both give {1, 2}, and 110
    // gives {2, 2}, so two selections remain.
    std::set<seq_t> found;
    for (unsigned mask = 0; mask < (1u << v.size()); ++mask) {
        if (static_cast<std::size_t>(__builtin_popcount(mask)) != m)
            continue;
        seq_t sel;
        for (std::size_t i = 0; i < v.size(); ++i)
            if (mask & (1u << i))
                sel.push_back(v[i]);
        found.insert(sel);
    }
    return {found.begin(), found.end()};
}

// Caps of a few locals with few threads each (many repeats), and the same
// multiset as an ascending list of threads.
static std::vector<local_cap_t> random_caps(std::mt19937& rng, seq_t& threads)
{
    std::vector<local_cap_t> caps;
    threads.clear();
    for (unsigned l = 0, n = rng() % 5; caps.size() < n; l += 1 + rng() % 3) {
        caps.push_back({l, 1 + static_cast<unsigned>(rng() % 3)});
        threads.insert(threads.end(), caps.back().cap, l);
    }
    return caps;
}

TEST(SubMultisets, VisitsEveryDistinctOneOnceInLexicographicOrder)
{
    std::mt19937 rng(2024);
    for (int round = 0; round < 400; ++round) {
        seq_t threads;
        const std::vector<local_cap_t> caps = random_caps(rng, threads);
        for (std::size_t m = 0; m <= threads.size() + 1; ++m) {
            std::vector<seq_t> visited;
            EXPECT_TRUE(for_each_sub_multiset(caps, m, [&](const seq_t& v) {
                visited.push_back(v);
                return true;
            }));
            // Size 0 visits the empty one; a size beyond the multiset none.
            EXPECT_EQ(visited, brute_selections(threads, m)) << "size " << m << " of " << threads.size();
        }
    }
}

TEST(SubMultisets, StopsWhenTheCallbackSaysSo)
{
    const std::vector<local_cap_t> caps{{1, 2}, {4, 1}, {7, 2}};
    std::vector<seq_t> visited;
    EXPECT_FALSE(for_each_sub_multiset(caps, 2, [&](const seq_t& v) {
        visited.push_back(v);
        return visited.size() < 3;
    }));
    EXPECT_EQ(visited, (std::vector<seq_t>{{1, 1}, {1, 4}, {1, 7}}));
}

// A cap far beyond the size asked for costs nothing: the threads of a
// million-token place are never listed.
TEST(SubMultisets, WorkDependsOnTheSizeNotOnTheCaps)
{
    const std::vector<local_cap_t> caps{{0, 1000000000u}, {3, 1000000000u}};
    std::vector<seq_t> visited;
    for_each_sub_multiset(caps, 2, [&](const seq_t& v) {
        visited.push_back(v);
        return true;
    });
    EXPECT_EQ(visited, (std::vector<seq_t>{{0, 0}, {0, 3}, {3, 3}}));
}

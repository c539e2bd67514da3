/*
 * Checks three sequence helpers on small random sorted inputs against slow but simple models. The
 * inputs have at most eight values drawn from at most four, so repeats are common and the subset
 * enumeration stays within 256 masks. Fixed seeds make each run draw the same cases, and the size
 * or k printed with a mismatch narrows down the failing one.
 */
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

static seq_t random_sorted(std::mt19937& rng)
{
    seq_t v(rng() % 9);
    const unsigned range = 1 + rng() % 4; // few distinct values: many repeats
    for (auto& x : v)
        x = rng() % range;
    std::sort(v.begin(), v.end());
    return v;
}

TEST(NextCombination, VisitsEveryDistinctSubMultisetOnceInOrder)
{
    std::mt19937 rng(2024);
    for (int round = 0; round < 400; ++round) {
        const seq_t v = random_sorted(rng);
        for (std::size_t m = 0; m <= v.size(); ++m) {
            const auto expected = brute_selections(v, m);
            seq_t w = v;
            const auto mid = w.begin() + static_cast<std::ptrdiff_t>(m);
            std::vector<seq_t> visited;
            bool more = true;
            while (more) {
                visited.emplace_back(w.begin(), mid);
                // Both parts stay ascending and together hold the same values.
                ASSERT_TRUE(std::is_sorted(w.begin(), mid));
                ASSERT_TRUE(std::is_sorted(mid, w.end()));
                seq_t all = w;
                std::sort(all.begin(), all.end());
                ASSERT_EQ(all, v);
                more = next_combination(w.begin(), mid, w.end());
                // Ends the loop if next_combination keeps returning true. One surplus visit is let
                // through, so that the comparison below can show it.
                ASSERT_LE(visited.size(), expected.size() + 1);
            }
            // The empty selection is visited once as well: it is the only one.
            EXPECT_EQ(visited, expected) << "size " << m << " of " << v.size();
            // The call that returns false must also wrap the sequence round to its first
            // arrangement, as std::next_permutation does.
            EXPECT_EQ(w, v) << "the sequence ends ascending";
        }
    }
}

TEST(NextCombination, EmptyPartsReturnFalse)
{
    seq_t v = {1, 2, 2};
    EXPECT_FALSE(next_combination(v.begin(), v.begin(), v.end()));
    EXPECT_FALSE(next_combination(v.begin(), v.end(), v.end()));
    EXPECT_EQ(v, (seq_t{1, 2, 2}));
    seq_t e;
    EXPECT_FALSE(next_combination(e.begin(), e.begin(), e.end()));
}

TEST(MergeMult, MatchesSortedConcatenationWithRepeatedUnboundedValues)
{
    std::mt19937 rng(77);
    for (int round = 0; round < 500; ++round) {
        const seq_t b = random_sorted(rng);
        std::set<unsigned> u;
        for (unsigned n = rng() % 4; n > 0; --n)
            u.insert(rng() % 6);
        const unsigned k = rng() % 4;
        seq_t expected;
        // With k = 0 the expected result is empty even when b is not: the bounded values are
        // dropped too.
        if (k != 0) {
            expected = b;
            for (unsigned x : u)
                expected.insert(expected.end(), k, x);
            std::sort(expected.begin(), expected.end());
        }
        // The extra slot keeps *end readable when the result fills the rest. The filler 99 is
        // above every generated value, so an overwritten slot shows.
        seq_t out(b.size() + k * u.size() + 1, 99);
        const auto end = merge_mult(b.begin(), b.end(), u.begin(), u.end(), k, out.begin());
        EXPECT_EQ(seq_t(out.begin(), end), expected) << "k " << k;
        EXPECT_EQ(*end, 99u) << "nothing written past the result";
    }
}

TEST(CapRepeats, KeepsAtMostKCopiesOfEachValueInOrder)
{
    std::mt19937 rng(78);
    for (int round = 0; round < 500; ++round) {
        seq_t v = random_sorted(rng);
        const unsigned k = 1 + rng() % 3;
        seq_t expected;
        for (unsigned x : v)
            if (static_cast<unsigned>(std::count(expected.begin(), expected.end(), x)) < k)
                expected.push_back(x);
        // cap_repeats works in place and returns the new end, so the leftover tail must be cut off
        // before comparing. With k = 2, {1, 1, 1, 3} becomes {1, 1, 3}.
        v.resize(static_cast<std::size_t>(cap_repeats(v.begin(), v.end(), k) - v.begin()));
        EXPECT_EQ(v, expected) << "k " << k;
    }
}

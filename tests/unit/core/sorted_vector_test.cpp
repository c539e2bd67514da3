// The vector-backed multiset and set must behave like std::multiset and
// std::set on every operation the states use: random operation sequences run
// on both, and contents and answers are compared after each step.
#include "core/sorted_vector.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace {

// Copies both sides into vectors because the two container types have no common comparison; the
// order of the elements is compared too.
template <class Ours, class Theirs> void expect_same(const Ours& ours, const Theirs& theirs)
{
    ASSERT_EQ(std::vector<unsigned>(ours.begin(), ours.end()), std::vector<unsigned>(theirs.begin(), theirs.end()));
    ASSERT_EQ(ours.size(), theirs.size());
    ASSERT_EQ(ours.empty(), theirs.empty());
}

template <class Ours, class Theirs> void run_random_operations(unsigned seed)
{
    std::mt19937 rng(seed);
    Ours ours;
    Theirs theirs;
    // Only the values 0 to 5 occur, so duplicates and hits in find and erase are common.
    auto value = [&] { return static_cast<unsigned>(rng() % 6); };
    for (int step = 0; step < 400; ++step) {
        const unsigned x = value();
        switch (rng() % 7) {
        case 0:
        case 1:
            ours.insert(x);
            theirs.insert(x);
            break;
        case 2: {
            std::vector<unsigned> more;
            // Draws zero to three values, so inserting an empty range is covered, as are unsorted
            // ranges and ranges with duplicates.
            for (unsigned i = rng() % 4; i > 0; --i)
                more.push_back(value());
            ours.insert(more.begin(), more.end());
            theirs.insert(more.begin(), more.end());
            break;
        }
        case 3:
            // Erasing by value returns how many elements went: every equal copy in a multiset, at
            // most one in a set.
            ASSERT_EQ(ours.erase(x), theirs.erase(x));
            break;
        case 4: {
            const auto a = ours.find(x);
            const auto b = theirs.find(x);
            ASSERT_EQ(a == ours.end(), b == theirs.end());
            // Erasing through an iterator removes a single copy, unlike erasing by value. The end
            // iterator may not be erased, hence the condition.
            if (a != ours.end()) {
                ours.erase(a);
                theirs.erase(b);
            }
            break;
        }
        case 5:
            ASSERT_EQ(ours.count(x), theirs.count(x));
            // Iterators of different containers cannot be compared, so their distances from the
            // beginning are. The standard iterators are not random access and need std::distance
            // instead of a subtraction.
            ASSERT_EQ(ours.lower_bound(x) - ours.begin(), std::distance(theirs.begin(), theirs.lower_bound(x)));
            ASSERT_EQ(ours.upper_bound(x) - ours.begin(), std::distance(theirs.begin(), theirs.upper_bound(x)));
            break;
        default: {
            // Construction from an unordered range sorts it.
            std::vector<unsigned> raw;
            for (unsigned i = rng() % 8; i > 0; --i)
                raw.push_back(value());
            // Assignment throws away the former contents, so the sequence also restarts from small
            // or empty containers.
            ours = Ours(raw.begin(), raw.end());
            theirs = Theirs(raw.begin(), raw.end());
            break;
        }
        }
        expect_same(ours, theirs);
    }
}

TEST(SortedVector, MultisetBehavesLikeStdMultiset)
{
    for (unsigned seed = 0; seed < 50; ++seed)
        run_random_operations<sorted_multiset<unsigned>, std::multiset<unsigned>>(seed);
}

TEST(SortedVector, SetBehavesLikeStdSet)
{
    for (unsigned seed = 0; seed < 50; ++seed)
        run_random_operations<sorted_set<unsigned>, std::set<unsigned>>(seed);
}

TEST(SortedVector, InsertReportsWhereAndWhether)
{
    sorted_multiset<unsigned> m{3, 1, 3};
    // The initial list is sorted to 1, 3, 3, so the new 3 lands at index 3.
    const auto it = m.insert(3);
    EXPECT_EQ(it - m.begin(), 3); // after the equal elements
    EXPECT_EQ(m.count(3), 3u);

    sorted_set<unsigned> s{2, 2, 5};
    EXPECT_EQ(s.size(), 2u);
    // A duplicate is refused and reported through second, as with std::set; the repeated 2 in the
    // initial list was dropped likewise.
    EXPECT_FALSE(s.insert(5).second);
    const auto [at, inserted] = s.insert(4);
    EXPECT_TRUE(inserted);
    EXPECT_EQ(*at, 4u);
    EXPECT_EQ(std::vector<unsigned>(s.begin(), s.end()), (std::vector<unsigned>{2, 4, 5}));
}

} // namespace

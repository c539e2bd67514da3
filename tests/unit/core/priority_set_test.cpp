/*
 * Checks unordered_priority_set by looking at its results and also at its open fields classes,
 * prios and cursor, then checks how keyprio_pair pairs a state with its priority. Small cases fix
 * single rules first. A seeded random run then compares the set with a plain map after each
 * operation, and the last set test covers ties and seeds. The sets hold bare pointers, so the pool
 * array or the owning vectors have to outlive them.
 */
#include "core/bstate.h"
#include "core/ostate.h"
#include "core/priority_set.h"
#include "process_state_guard.h"
#include "run/keyprio.h"
#include "run/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

typedef unordered_priority_set<int const*> set_t;

// Only the addresses of these ints serve as elements; their values play no part.
static int pool[64];

TEST(PrioritySet, NewSetHasOneEmptyClass)
{
    set_t w(set_t::small_first);
    EXPECT_EQ(w.classes.size(), 1u);
    EXPECT_TRUE(w.empty());
    EXPECT_EQ(w.size(), 0u);
    // Class 0 exists before any push, so the cursor has a valid end iterator to rest on.
    EXPECT_TRUE(w.cursor == w.classes[0].end());
}

TEST(PrioritySet, SecondPushOfTheSameElementKeepsOneCopy)
{
    set_t w(set_t::small_first);
    EXPECT_TRUE(w.push({&pool[0], 2}));
    EXPECT_FALSE(w.push({&pool[0], 2}));
    EXPECT_EQ(w.size(), 1u);
}

TEST(PrioritySet, RandomOrderFilesEverythingUnderZero)
{
    set_t w(set_t::random);
    w.push({&pool[0], 7});
    EXPECT_EQ(w.classes.size(), 1u);
    EXPECT_EQ(w.prios, std::set<std::uint64_t>{0});
    // The element was pushed with 7, yet 3 finds it and 99 erases it: in random order the given
    // priority is ignored by all three calls.
    EXPECT_TRUE(w.contains({&pool[0], 3}));
    EXPECT_TRUE(w.erase({&pool[0], 99}));
    EXPECT_TRUE(w.empty());
}

TEST(PrioritySet, ErasingTheLastElementOfAClassDropsItsPriority)
{
    set_t w(set_t::small_first);
    w.push({&pool[0], 1});
    w.push({&pool[1], 4});
    EXPECT_TRUE(w.erase({&pool[1], 4}));
    EXPECT_EQ(w.prios, std::set<std::uint64_t>{1});
    // Priority 4 has already left prios here, so erasing from an emptied class must report false
    // and change nothing.
    EXPECT_FALSE(w.erase({&pool[1], 4}));
    EXPECT_TRUE(w.erase({&pool[0], 1}));
    EXPECT_TRUE(w.empty());
    EXPECT_FALSE(w.contains({&pool[0], 1}));
}

TEST(PrioritySet, PushingALargePriorityGrowsTheClassesOnly)
{
    set_t w(set_t::large_first);
    w.push({&pool[0], 10});
    // A priority is an index into classes, so 10 needs the indices 0 to 10, which makes 11
    // classes. prios lists just the classes that hold something.
    EXPECT_EQ(w.classes.size(), 11u);
    EXPECT_EQ(w.prios, std::set<std::uint64_t>{10});
    for (std::size_t p = 0; p < 10; ++p)
        EXPECT_TRUE(w.classes[p].empty());
}

TEST(PrioritySet, TakesByOrder)
{
    struct Case {
        set_t::order_t order;
        int const* first;
    } cases[] = {{set_t::small_first, &pool[1]}, {set_t::large_first, &pool[0]}};
    for (const auto& c : cases) {
        set_t w(c.order);
        w.push({&pool[0], 3});
        w.push({&pool[1], 1});
        EXPECT_EQ(w.take(), c.first);
        EXPECT_EQ(w.size(), 1u);
        // With two elements, a second take that differs from the first shows that take also
        // removes what it returns.
        EXPECT_NE(w.take(), c.first);
        EXPECT_TRUE(w.empty());
        EXPECT_TRUE(w.prios.empty());
    }
}

namespace {

typedef std::map<int const*, std::uint64_t> priority_model_t; // element -> priority

// Takes from `w` and checks the element against the order: the smallest
// priority in S; in L the largest, but every fair_period-th taking the
// smallest, so that small states are not starved. `takes` counts them.
void expect_take_in_order(set_t& w, set_t::order_t order, priority_model_t& model, std::uint64_t& takes)
{
    int const* t = w.take();
    // A fatal failure leaves this helper only, which is why the caller wraps it in
    // ASSERT_NO_FATAL_FAILURE. It also keeps model[t] below from inserting a missing element with
    // priority 0.
    ASSERT_TRUE(model.count(t));
    std::uint64_t lo = UINT64_MAX, hi = 0;
    for (const auto& [x, xp] : model) {
        lo = std::min(lo, xp);
        hi = std::max(hi, xp);
    }
    if (order == set_t::small_first) {
        EXPECT_EQ(model[t], lo);
    }
    if (order == set_t::large_first) {
        // The count goes up before the test, so takes 1 to fair_period - 1 expect the largest
        // priority and take number fair_period expects the smallest. Other orders leave the count
        // alone.
        EXPECT_EQ(model[t], ++takes % set_t::fair_period == 0 ? lo : hi);
    }
    model.erase(t);
}

} // namespace

// Random operation sequences against a plain map from element to priority.
TEST(PrioritySet, AgreesWithAPlainMapOnRandomOperations)
{
    std::mt19937 rng(12345);
    for (auto order : {set_t::small_first, set_t::large_first, set_t::random}) {
        for (int round = 0; round < 50; ++round) {
            set_t w(order);
            std::uint64_t takes = 0;
            priority_model_t model;
            for (int op = 0; op < 300; ++op) {
                // Twenty elements and six priorities over 300 operations make repeated pushes,
                // erasures of absent elements and emptied classes frequent.
                int const* e = &pool[rng() % 20];
                const std::uint64_t p = rng() % 6;
                const auto it = model.find(e);
                // An element is always used with the priority it was pushed with.
                const std::uint64_t q = (it == model.end()) ? p : it->second;
                // The class the set files the element under, which is 0 for a random order
                // whatever q is.
                const std::uint64_t filed = order == set_t::random ? 0 : q;
                switch (rng() % 4) {
                case 0:
                    EXPECT_EQ(w.push({e, q}), it == model.end());
                    model[e] = q;
                    break;
                case 1:
                    // Erase is tried only where the class exists: a fresh set has class 0 alone,
                    // so priority 4 is skipped. An element in the model has its class already,
                    // because its push created it.
                    if (filed < w.classes.size()) {
                        EXPECT_EQ(w.erase({e, q}), it != model.end());
                        model.erase(e);
                    }
                    break;
                case 2:
                    EXPECT_EQ(w.contains({e, q}), it != model.end());
                    break;
                case 3:
                    if (!model.empty()) {
                        ASSERT_NO_FATAL_FAILURE(expect_take_in_order(w, order, model, takes));
                    }
                    break;
                }
                ASSERT_EQ(w.size(), model.size());
                ASSERT_EQ(w.empty(), model.empty());
                std::set<std::uint64_t> expected;
                for (const auto& [x, xp] : model)
                    expected.insert(order == set_t::random ? 0 : xp);
                // Compared after each operation, so a priority left behind by an emptied class
                // shows up at the step that caused it.
                ASSERT_EQ(w.prios, expected);
            }
        }
    }
}

TEST(PrioritySet, RandomOrderReachesEveryElement)
{
    std::set<int const*> seen;
    for (int round = 0; round < 200; ++round) {
        set_t w(set_t::random, static_cast<std::uint64_t>(round));
        for (int i = 0; i < 5; ++i)
            w.push({&pool[i], 0});
        // One take for each seed from 0 to 199. If some element could never come first, fewer than
        // five would be seen.
        seen.insert(w.take());
    }
    EXPECT_EQ(seen.size(), 5u);
}

// States of equal priority leave in the order they were built, whatever
// their addresses; a random order repeats itself for the same seed.
TEST(PrioritySet, TiesGoByCreationAndRandomDrawsBySeed)
{
    typedef unordered_priority_set<BState const*> bset_t;
    std::vector<std::unique_ptr<BState>> states;
    for (unsigned i = 0; i < 40; ++i)
        states.push_back(std::make_unique<BState>(i % 3, false));
    std::vector<BState const*> shuffled;
    for (const auto& s : states)
        shuffled.push_back(s.get());
    // Pushing in a shuffled order separates creation order from insertion order; with equal
    // priorities, only the tie rule can restore the former.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
    bset_t w(bset_t::small_first);
    for (BState const* s : shuffled)
        w.push({s, 1});
    for (const auto& s : states)
        EXPECT_EQ(w.take(), s.get());

    // Fills a set in the same push order each time and drains it, so two results can differ
    // through the seed alone.
    auto draws = [&](std::uint64_t seed) {
        bset_t r(bset_t::random, seed);
        for (BState const* s : shuffled)
            r.push({s, 0});
        std::vector<BState const*> out;
        while (!r.empty())
            out.push_back(r.take());
        return out;
    };
    EXPECT_EQ(draws(3), draws(3));
    EXPECT_NE(draws(3), draws(4));
}

TEST(KeyPrio, WeightSelectsWidthDepthOrZero)
{
    const unsigned b[] = {1, 1, 2};
    const unsigned u[] = {4};
    // The ranges hold three locals and one, giving the width 4 expected for weight 0; the BState
    // below takes two of b, giving 2.
    OState o(0, b, b + 3, u, u + 1);
    o.depth = 9;
    BState s(0, b, b + 2, true);
    s.nb->depth = 5;
    struct Case {
        int weight;
        std::uint64_t fw, bw;
    } cases[] = {{0, 4, 2}, {1, 9, 5}, {2, 0, 0}, {-1, 0, 0}};
    // Set up before the loop, because fw_weight and bw_weight are not local to this test and the
    // loop overwrites them.
    const process_state_guard guard;
    for (const auto& c : cases) {
        fw_weight = bw_weight = c.weight;
        EXPECT_EQ(keyprio_pair(&o), std::make_pair(static_cast<OState const*>(&o), c.fw)) << c.weight;
        EXPECT_EQ(keyprio_pair(&s), std::make_pair(static_cast<BState const*>(&s), c.bw)) << c.weight;
    }
}

#include "core/lowerset.h"
#include "core/ostate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <future>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <vector>

typedef std::vector<unsigned> seq_t;
typedef std::set<seq_t> projections_t;

static OState make_state(unsigned shared, seq_t bounded, seq_t unbounded = {})
{
    return OState(shared, bounded.begin(), bounded.end(), unbounded.begin(), unbounded.end());
}

// A shared state without a set and one with an empty set both give an empty result; tests that
// care about the difference call find directly.
static projections_t stored(const lowerset_vec& store, unsigned shared)
{
    projections_t out;
    if (const cmb_node_set_t* set = store.find(shared))
        for (cmb_node const* n : *set)
            out.insert(n->locals);
    return out;
}

TEST(Lowerset, StoresTheProjectionsOfAState)
{
    struct Case {
        unsigned k;
        OState s;
        projections_t expected;
    } cases[] = {
        {2, make_state(0, {}), {}},
        {2, make_state(0, {1, 1, 2}), {{1}, {2}, {1, 1}, {1, 2}}},
        {2, make_state(3, {}, {5}), {{5}, {5, 5}}},
        {3, make_state(0, {1}, {2}), {{1}, {2}, {1, 2}, {2, 2}, {1, 2, 2}, {2, 2, 2}}},
        {0, make_state(0, {1, 2}, {3}), {}},
        {1, make_state(2, {4, 4}, {0}), {{0}, {4}}},
    };
    for (const auto& c : cases) {
        lowerset_vec store(c.k, 4);
        mu_list out;
        // In the fourth case, bounded {1} and unbounded {2} with k = 3, local 2 can occur up to
        // three times but local 1 only once. Hence {1, 2, 2} and {2, 2, 2} are expected, and {1,
        // 1} is not.
        EXPECT_EQ(store.project_and_insert(c.s, out, true), c.expected.size()) << c.s;
        EXPECT_EQ(stored(store, c.s.shared), c.expected) << c.s;
        EXPECT_EQ(store.size(), c.expected.size());
        EXPECT_EQ(store.project_and_insert(c.s, out, true), 0u) << "again: " << c.s;
        // The list was not drained between the two calls, so this size also shows that the
        // repeated call published nothing.
        EXPECT_EQ(out.take_all()->size(), c.expected.size()) << c.s;
        for (unsigned g = 0; g < 4; ++g) {
            if (g != c.s.shared) {
                EXPECT_EQ(store.find(g), nullptr) << "untouched shared states have no set";
            }
        }
    }
}

TEST(Lowerset, ExplicitBoundOverridesTheStoreBound)
{
    lowerset_vec store(2, 1);
    mu_list out;
    // The store was built with bound 2, so {1, 1, 1} can get in only through the bound of 3 passed
    // with this call.
    EXPECT_EQ(store.project_and_insert(make_state(0, {1, 1, 1}), out, false, 3), 3u);
    EXPECT_EQ(stored(store, 0), (projections_t{{1}, {1, 1}, {1, 1, 1}}));
    EXPECT_EQ(store.project_and_insert(make_state(0, {1, 1, 1}), out, false, 0), 0u);
}

// Brute-force twin: the distinct sub-multisets of sizes 1..k of the source
// in which every omega local stands for k threads.
static projections_t brute_projections(const OState& s, unsigned k)
{
    seq_t src = listed_threads(s.bounded);
    for (unsigned u : s.unbounded)
        src.insert(src.end(), k, u);
    projections_t out;
    for (unsigned mask = 1; mask < (1u << src.size()); ++mask) {
        seq_t sel;
        for (std::size_t i = 0; i < src.size(); ++i)
            if (mask & (1u << i))
                sel.push_back(src[i]);
        if (sel.size() > k)
            continue;
        std::sort(sel.begin(), sel.end());
        out.insert(sel);
    }
    return out;
}

// A state of fewer than `threads` bounded threads in locals below `locals`,
// each other local omega with chance 1 in `omega_one_in`, in one of the
// first `shared` shared states.
static OState random_state(std::mt19937& rng, unsigned threads, unsigned locals, unsigned omega_one_in,
                           unsigned shared)
{
    seq_t b(rng() % threads), u;
    for (auto& x : b)
        x = rng() % locals;
    std::sort(b.begin(), b.end());
    for (unsigned x = 0; x < locals; ++x)
        if (rng() % omega_one_in == 0 && std::find(b.begin(), b.end(), x) == b.end())
            u.push_back(x);
    return make_state(rng() % shared, b, u);
}

TEST(Lowerset, AgreesWithBruteForceOverManyInsertions)
{
    std::mt19937 rng(31337);
    for (int round = 0; round < 40; ++round) {
        const unsigned k = 1 + rng() % 3;
        lowerset_vec store(k, 3);
        mu_list out;
        std::map<unsigned, projections_t> model;
        std::vector<std::pair<unsigned, seq_t>> published;
        for (int step = 0; step < 25; ++step) {
            const OState s = random_state(rng, 5, 4, 5, 3);
            std::size_t fresh = 0;
            // Newness is judged per shared state: {1} stored under 0 is still fresh under 1.
            for (const auto& p : brute_projections(s, k))
                fresh += model[s.shared].insert(p).second;
            // Projections found without publishing are stored all the same. Later calls no longer
            // see them as new, so they never reach the list.
            const bool publish = rng() % 2;
            const std::size_t before = out.list->size();
            ASSERT_EQ(store.project_and_insert(s, out, publish), fresh) << s;
            ASSERT_EQ(out.list->size(), before + (publish ? fresh : 0));
            std::size_t total = 0;
            for (const auto& [g, set] : model) {
                ASSERT_EQ(stored(store, g), set);
                total += set.size();
            }
            ASSERT_EQ(store.size(), total);
        }
        // Every published entry is a stored projection of its shared state,
        // with ascending locals of size 1..k, and none occurs twice.
        std::set<std::pair<unsigned, cmb_node const*>> seen;
        // The entries are plain pointers, so they are examined while the store still holds its
        // nodes, before the clear below.
        const auto taken = out.take_all();
        for (const auto& [g, n] : *taken) {
            // The pair is compared by node address, so publishing the same stored node twice for a
            // shared state fails here.
            EXPECT_TRUE(seen.insert({g, n}).second);
            EXPECT_TRUE(store.find(g)->count(n));
            EXPECT_TRUE(std::is_sorted(n->locals.begin(), n->locals.end()));
            EXPECT_GE(n->locals.size(), 1u);
            EXPECT_LE(n->locals.size(), k);
        }
        store.clear();
        EXPECT_EQ(store.size(), 0u);
        EXPECT_TRUE(store.sets.empty());
        EXPECT_EQ(store.find(0), nullptr);
    }
}

// Naming a state whose projections are all stored skips only lookups: the
// projections found, and the order they are published in, are those of the
// full enumeration, whether the stored state shares the shared state or
// not (the store keeps projections per shared state).
TEST(Lowerset, AStoredSourceChangesNothingButTheWork)
{
    std::mt19937 rng(4242);
    // Drains the list, so each comparison covers one step only, and copies the locals because the
    // two stores hold separate nodes at different addresses.
    auto published = [](mu_list& out) {
        std::vector<std::pair<unsigned, seq_t>> order;
        const auto taken = out.take_all();
        for (const auto& [g, n] : *taken)
            order.push_back({g, n->locals});
        return order;
    };
    for (int round = 0; round < 200; ++round) {
        const unsigned k = 1 + rng() % 3;
        lowerset_vec full(k, 2), skipping(k, 2);
        mu_list full_out, skipping_out;
        std::vector<OState> done; // projected into both stores
        for (int step = 0; step < 12; ++step) {
            const OState s = random_state(rng, 6, 5, 4, 2);
            // The first step and about a quarter of the others name no source. Any source comes
            // from done, whose states were projected earlier with the same bound, so the
            // precondition that its projections are stored holds.
            const OState* source = done.empty() || rng() % 4 == 0 ? nullptr : &done[rng() % done.size()];
            const unsigned expected = full.project_and_insert(s, full_out, true);
            ASSERT_EQ(skipping.project_and_insert(s, skipping_out, true, -1, source), expected) << s;
            ASSERT_EQ(published(skipping_out), published(full_out)) << s;
            // Appending comes after the call because growing the vector may move its elements and
            // invalidate source.
            done.push_back(s);
        }
        for (unsigned g = 0; g < 2; ++g)
            EXPECT_EQ(stored(skipping, g), stored(full, g));
    }
}

TEST(Lowerset, PublishesInTheOrderFound)
{
    lowerset_vec store(2, 1);
    mu_list out;
    store.project_and_insert(make_state(0, {1, 2}), out, true);
    std::vector<seq_t> order;
    for (const auto& [g, n] : *out.list)
        order.push_back(n->locals);
    EXPECT_EQ(order, (std::vector<seq_t>{{1}, {2}, {1, 2}}));
    // Repeats and an unbounded local: singletons first, then pairs in
    // lexicographic order, each once.
    lowerset_vec again(2, 1);
    mu_list more;
    again.project_and_insert(make_state(0, {1, 1, 1, 2}, {3}), more, true);
    order.clear();
    for (const auto& [g, n] : *more.list)
        order.push_back(n->locals);
    // Local 1 has three threads but yields no more than {1, 1}, and {3, 3} exists because 3 is
    // unbounded. {2, 2} is absent since there is only one thread in 2.
    EXPECT_EQ(order, (std::vector<seq_t>{{1}, {2}, {3}, {1, 1}, {1, 2}, {1, 3}, {2, 3}, {3, 3}}));
}

// Runs one call while the test holds the list's lock; whether it finished
// within `wait` without the lock. A call that needs no lock finishes at
// once; the default wait only bounds a call that hangs, however slow the
// machine. (A call that waits for the lock cannot finish: a short wait
// shows that.)
static bool completes_while_locked(lowerset_vec& store, mu_list& out, const OState& s, bool publish,
                                   std::chrono::milliseconds wait = std::chrono::minutes(2))
{
    boost::mutex::scoped_lock lock(out.mutex);
    auto done = std::async(std::launch::async, [&] { store.project_and_insert(s, out, publish); });
    const bool ready = done.wait_for(wait) == std::future_status::ready;
    lock.unlock();
    done.wait();
    return ready;
}

TEST(Lowerset, TakesTheLockOnlyToPublishNewProjections)
{
    lowerset_vec store(2, 1);
    mu_list out;
    EXPECT_TRUE(completes_while_locked(store, out, make_state(0, {1, 2}), false));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(store.size(), 3u);
    // The previous call stored these projections without publishing them, so this one finds
    // nothing new and must not touch the mutex.
    EXPECT_TRUE(completes_while_locked(store, out, make_state(0, {1, 2}), true)) << "nothing new to publish";
    // {3} is new, so the call has to block. The wait then runs to its full length, which is why it
    // is shorter than the default given to calls expected to finish.
    EXPECT_FALSE(completes_while_locked(store, out, make_state(0, {3}), true, std::chrono::milliseconds(200)));
    EXPECT_FALSE(out.empty());
}

TEST(MuList, HandsOverEveryEntryOnceInOrderAcrossThreads)
{
    mu_list list;
    // Appending to a deque leaves its elements in place, and the list entries point straight at
    // these nodes.
    std::deque<cmb_node> nodes;
    for (unsigned i = 0; i < 20; ++i)
        nodes.emplace_back(1, i);
    const unsigned batches = 2000;
    std::thread producer([&] {
        for (unsigned b = 0; b < batches; ++b) {
            mu_list::list_t batch;
            for (unsigned i = 0; i < 3; ++i)
                batch.emplace_back(b, &nodes[(b + i) % nodes.size()]);
            list.append(batch);
            // append takes the entries over and leaves the caller's batch empty.
            EXPECT_TRUE(batch.empty());
        }
    });
    std::vector<mu_list::entry_t> taken;
    // Polls until all 6000 entries have arrived; a single take_all may return nothing or several
    // batches at once.
    while (taken.size() < 3 * batches) {
        auto got = list.take_all();
        taken.insert(taken.end(), got->begin(), got->end());
    }
    producer.join();
    EXPECT_TRUE(list.empty());
    for (std::size_t j = 0; j < taken.size(); ++j) {
        // Entry j belongs to batch j / 3 at position j % 3. For j = 7 that is batch 2, position 1,
        // hence node 3, so a lost, repeated or reordered entry shows up.
        EXPECT_EQ(taken[j].first, j / 3);
        EXPECT_EQ(taken[j].second, &nodes[(j / 3 + j % 3) % nodes.size()]);
    }
}

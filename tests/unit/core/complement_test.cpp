// The k-cover complement: the worked example, the bounds 0 and 1, lazy
// creation of the per-shared-state sets, and random projections and
// insertions against a brute-force enumeration of minimal uncovered
// multisets.
#include "core/complement.h"
#include "core/ostate.h"
#include "core/store_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Compares a complement_vec, step by step, with small sets of plain sorted vectors that are either
// written out by hand or computed by enumeration. The helpers turn stored nodes into such
// families, so comparisons depend on contents and not on node addresses or visiting order. The
// fixed tests work through small cases, and the checker test damages a valid set and restores it
// after each damage. The random runs keep a model of the covered multisets per shared state,
// update it alongside the store, and derive the expected frontier, joined nodes and sizes from it.
typedef std::vector<unsigned> vec_t;
typedef std::set<vec_t> family_t;

family_t as_family(const cmb_node_set_t& set)
{
    family_t f;
    for (cmb_node const* n : set)
        f.insert(n->locals);
    return f;
}

cmb_node node(const vec_t& locals) { return cmb_node(locals.begin(), locals.end()); }

// The whole frontier of a set, its implicit singletons included.
family_t frontier(const complement_set& cs)
{
    // Singletons that are still uncovered have no node in cs.frontier, so reading that field alone
    // would miss them; for_each_frontier reports them as well.
    family_t f;
    cs.for_each_frontier([&](const vec_t& locals) {
        f.insert(locals);
        return true;
    });
    // The family drops duplicates, so a multiset reported twice makes it smaller than
    // frontier_size() and fails here.
    EXPECT_EQ(f.size(), cs.frontier_size());
    return f;
}

OState ostate(unsigned shared, const vec_t& bounded, const vec_t& unbounded = {})
{
    return OState(shared, bounded.begin(), bounded.end(), unbounded.begin(), unbounded.end());
}

// Splits printed output so that the order of lines does not matter while a line printed twice
// still counts twice.
std::multiset<std::string> lines(const std::string& text)
{
    std::multiset<std::string> r;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        r.insert(line);
    return r;
}
} // namespace

TEST(Complement, WorkedExampleWithThreeLocalsAndBoundTwo)
{
    complement_vec cv(2, 1, 3);
    EXPECT_EQ(cv.project_and_insert(ostate(0, {0, 1})), 3u);
    // The set exists only after the projection above. The reference is kept to watch the later
    // diff_insert act on the same set.
    const complement_set& cs = *cv.find(0);
    EXPECT_EQ(as_family(cs.covered), (family_t{{0}, {1}, {0, 1}}));
    // {0,2} and {1,2} are uncovered too, but they contain the uncovered {2} and so are not
    // minimal.
    EXPECT_EQ(frontier(cs), (family_t{{2}, {0, 0}, {1, 1}}));
    EXPECT_EQ(check_complement_vec(cv), "");
    const cmb_node two = node({2});

    std::ostringstream lower;
    cv.print_lower_set(lower);
    EXPECT_EQ(lines(lower.str()), (std::multiset<std::string>{"0|0", "0|1", "0|0,1"}));

    // Covering {2} takes it off the frontier and completes the sub-multisets of {0,2}, {1,2} and
    // {2,2}. Exactly these three join; {0,0} and {1,1} were there before and are not reported.
    const auto [found, joined] = cv.diff_insert(0, two);
    EXPECT_TRUE(found);
    EXPECT_EQ(as_family(joined), (family_t{{2, 2}, {0, 2}, {1, 2}}));
    EXPECT_EQ(frontier(cs), (family_t{{0, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 2}}));
    EXPECT_EQ(check_complement_vec(cv), "");
}

TEST(Complement, InsertionsThatAreNotOnTheFrontierChangeNothing)
{
    complement_vec cv(2, 1, 3);
    cv.project_and_insert(ostate(0, {0, 1}));
    const complement_set& cs = *cv.find(0);
    // Already covered, uncovered but not minimal, and too large.
    for (const vec_t& m : {vec_t{0}, vec_t{0, 1}, vec_t{0, 2}, vec_t{2, 2}, vec_t{0, 0, 0}}) {
        // With bound two, {0} and {0,1} are already covered, {0,2} and {2,2} still wait for {2},
        // and {0,0,0} has one local too many.
        const family_t before = frontier(cs), covered = as_family(cs.covered);
        const auto [found, joined] = cv.diff_insert(0, node(m));
        EXPECT_FALSE(found);
        EXPECT_TRUE(joined.empty());
        EXPECT_EQ(frontier(cs), before);
        EXPECT_EQ(as_family(cs.covered), covered);
    }
    EXPECT_EQ(check_complement_vec(cv), "");
}

TEST(Complement, BoundZeroKeepsEverythingEmpty)
{
    complement_vec cv(0, 2, 3);
    // With a positive bound, two shared states and three locals would give six implicit
    // singletons; bound zero must suppress them.
    EXPECT_EQ(cv.upper_size(), 0u);
    EXPECT_EQ(cv.project_and_insert(ostate(1, {0, 1}, {2})), 0u);
    const auto [found, joined] = cv.diff_insert(1, node({0}));
    EXPECT_FALSE(found);
    EXPECT_TRUE(joined.empty());
    EXPECT_EQ(cv.lower_size(), 0u);
    EXPECT_EQ(cv.upper_size(), 0u);
    std::ostringstream upper;
    cv.print_upper_set(upper);
    EXPECT_EQ(upper.str(), "");
    // The arguments here are the number of locals and then the bound, whereas complement_vec takes
    // the bound first, then the shared states and the locals.
    const complement_set cs(3, 0);
    EXPECT_TRUE(cs.frontier.empty() && cs.covered.empty());
}

TEST(Complement, BoundOneCoversSingletonsOnly)
{
    complement_vec cv(1, 1, 3);
    const auto [found, joined] = cv.diff_insert(0, node({1}));
    EXPECT_TRUE(found);
    // The parents of {1} have two locals, which is above the bound, so nothing can join.
    EXPECT_TRUE(joined.empty());
    const complement_set& cs = *cv.find(0);
    EXPECT_EQ(frontier(cs), (family_t{{0}, {2}}));
    EXPECT_EQ(as_family(cs.covered), (family_t{{1}}));
    // Projections are cut at one local, even from an unbounded local.
    EXPECT_EQ(cv.project_and_insert(ostate(0, {1, 1}, {2})), 1u);
    EXPECT_EQ(frontier(cs), (family_t{{0}}));
    EXPECT_EQ(check_complement_vec(cv), "");
}

TEST(Complement, UnboundedLocalStandsForBoundManyThreads)
{
    for (unsigned k : {2u, 3u}) {
        complement_vec cv(k, 1, 3);
        // For k = 2 the new projections are {2} and {2,2}; for k = 3 {2,2,2} is added, hence k
        // insertions.
        EXPECT_EQ(cv.project_and_insert(ostate(0, {}, {2})), k);
        family_t want;
        for (unsigned i = 1; i <= k; ++i)
            want.insert(vec_t(i, 2));
        EXPECT_EQ(as_family(cv.find(0)->covered), want);
        EXPECT_EQ(check_complement_vec(cv), "");
    }
}

TEST(Complement, UntouchedSetsCountTheirSingletonsWithoutBeingBuilt)
{
    complement_vec cv(2, 4, 3);
    EXPECT_EQ(cv.upper_size(), 12u);
    EXPECT_EQ(cv.lower_size(), 0u);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(cv.find(i), nullptr);
    // A multiset that cannot be on an untouched frontier does not build it.
    EXPECT_FALSE(cv.diff_insert(3, node({0, 1})).first);
    EXPECT_EQ(cv.find(3), nullptr);
    // A state without threads has no non-empty projection, so there is nothing to insert and no
    // reason to build the set.
    EXPECT_EQ(cv.project_and_insert(ostate(2, {})), 0u);
    EXPECT_EQ(cv.find(2), nullptr);

    EXPECT_EQ(cv.project_and_insert(ostate(1, {0})), 1u);
    // The three untouched shared states count 3 singletons each, which gives 9. Shared state 1 has
    // covered {0}, leaving {1}, {2} and {0,0} on its frontier, so the total is 12 again.
    EXPECT_EQ(cv.upper_size(), 9u + cv.find(1)->frontier_size());
    EXPECT_EQ(cv.lower_size(), 1u);
    std::ostringstream upper;
    cv.print_upper_set(upper);
    EXPECT_EQ(lines(upper.str()), (std::multiset<std::string>{"0|0", "0|1", "0|2", "1|1", "1|2", "1|0,0", "2|0",
                                                              "2|1", "2|2", "3|0", "3|1", "3|2"}));
    cv.clear();
    EXPECT_EQ(cv.find(1), nullptr);
    EXPECT_EQ(cv.upper_size(), 12u);
    EXPECT_EQ(cv.lower_size(), 0u);
}

TEST(Complement, MovedSetKeepsItsNodes)
{
    complement_set a(3, 2);
    EXPECT_TRUE(a.insert(node({1})));
    // Taken before the move, since a is emptied by it and could no longer serve as the reference.
    const family_t moved = frontier(a);
    EXPECT_EQ(moved, (family_t{{0}, {2}, {1, 1}}));
    complement_set b(std::move(a));
    EXPECT_EQ(frontier(b), moved);
    EXPECT_EQ(b.covered.size(), 1u);
    EXPECT_TRUE(a.frontier.empty() && a.covered.empty() && a.covered_locals.empty());
    EXPECT_EQ(check_complement_set(b), "");
}

// Each block makes one kind of damage, expects a non-empty report, and undoes it before the next,
// so that no report can stem from earlier damage.
TEST(StoreChecks, ComplementCheckerSeesBrokenSets)
{
    complement_vec cv(2, 1, 3);
    cv.project_and_insert(ostate(0, {0, 1}));
    complement_set& cs = cv.at(0);
    ASSERT_EQ(check_complement_set(cs), "");
    // A frontier node of two locals lost from every set.
    const cmb_node zero_zero = node({0, 0});
    // The look-up goes by contents, as zero_zero is a separate local node. The stored pointer is
    // kept because the same node goes back into the set below.
    cmb_node const* stored = *cs.frontier.find(&zero_zero);
    cs.frontier.erase(stored);
    EXPECT_NE(check_complement_set(cs), "");
    cs.frontier.insert(stored);
    ASSERT_EQ(check_complement_set(cs), "");
    // Covered without its parents joining the frontier.
    cmb_node* two = new cmb_node(node({2}));
    cs.covered.insert(two);
    // The list is updated along with the set so that the two agree and only the missing parents
    // {0,2}, {1,2} and {2,2} are wrong.
    cs.covered_locals.push_back(2);
    EXPECT_NE(check_complement_set(cs), "");
    cs.covered.erase(two);
    cs.covered_locals.pop_back();
    ASSERT_EQ(check_complement_set(cs), "");
    // A list of covered singletons that disagrees with the set.
    cs.covered_locals.push_back(cs.covered_locals.front());
    EXPECT_NE(check_complement_set(cs), "");
    cs.covered_locals.pop_back();
    // An uncovered multiset that is not minimal, on the frontier.
    cmb_node* zero_two = new cmb_node(node({0, 2}));
    cs.frontier.insert(zero_two);
    EXPECT_NE(check_complement_set(cs), "");
    // Covered while a sub-multiset is not.
    cs.frontier.erase(zero_two);
    cs.covered.insert(zero_two);
    EXPECT_NE(check_complement_set(cs), "");
    cs.covered.erase(zero_two);
    // An explicit singleton on the frontier (uncovered singletons are implicit).
    cs.frontier.insert(two);
    EXPECT_NE(check_complement_set(cs), "");
    cs.frontier.erase(two);
    EXPECT_EQ(check_complement_set(cs), "");
    // Both nodes have left every set by now, so deleting them leaves no dangling pointer in cv,
    // which is destroyed afterwards.
    delete zero_two;
    delete two;
}

namespace
{
// Every multiset of sizes 1..k over the locals 0..L-1.
family_t all_multisets(unsigned L, unsigned k)
{
    family_t all;
    // Starts from the empty multiset, which only seeds size 1 and is not part of the result.
    family_t level{{}};
    for (unsigned size = 1; size <= k; ++size) {
        family_t next;
        for (const vec_t& v : level)
            for (unsigned l = v.empty() ? 0 : v.back(); l < L; ++l) {
                // Appending no local below the last one keeps vectors ascending and yields each
                // multiset once: for L = 2, {0} grows to {0,0} and {0,1}, and {1} only to {1,1}.
                vec_t p = v;
                p.push_back(l);
                next.insert(p);
            }
        all.insert(next.begin(), next.end());
        level = next;
    }
    return all;
}

// Looks only at sub-multisets one local smaller, which is enough because the covered family
// contains the sub-multisets of its members. The empty child of a singleton counts as covered, so
// an uncovered singleton is always minimal.
bool all_children_covered(const vec_t& m, const family_t& covered)
{
    for (std::size_t j = 0; j < m.size(); ++j) {
        vec_t c = m;
        c.erase(c.begin() + j);
        if (!c.empty() && !covered.count(c))
            return false;
    }
    return true;
}

family_t minimal_uncovered(const family_t& all, const family_t& covered)
{
    family_t r;
    for (const vec_t& m : all)
        if (!covered.count(m) && all_children_covered(m, covered))
            r.insert(m);
    return r;
}

// Every distinct sub-multiset of sizes 1..k of a forward state, from the
// positions of its expanded thread list.
family_t projections(const OState& s, unsigned k)
{
    // An unbounded local is listed k times, as no projection can use more of it. Random states
    // have at most 3 bounded threads and 2 unbounded locals, so for k = 3 there are at most 9
    // positions and 512 masks, well within the shift below.
    vec_t threads = listed_threads(s.bounded);
    for (unsigned u : s.unbounded)
        threads.insert(threads.end(), k, u);
    family_t r;
    for (unsigned mask = 1; mask < (1u << threads.size()); ++mask) {
        vec_t p;
        for (std::size_t i = 0; i < threads.size(); ++i)
            if (mask & (1u << i))
                p.push_back(threads[i]);
        // Unbounded locals come after the bounded ones whatever their value, so a selection must
        // be sorted before equal multisets compare equal.
        std::sort(p.begin(), p.end());
        if (p.size() <= k)
            r.insert(p);
    }
    return r;
}

family_t frontier_of(const complement_vec& cv, unsigned shared)
{
    // A set that was not built yet stands for the frontier of all singletons, or for an empty one
    // when the bound is zero.
    if (const complement_set* cs = cv.find(shared))
        return frontier(*cs);
    family_t singletons;
    if (cv.k != 0)
        for (unsigned l = 0; l < cv.L; ++l)
            singletons.insert({l});
    return singletons;
}

vec_t random_multiset(std::mt19937& rng, unsigned L, unsigned max_size)
{
    vec_t m(1 + rng() % max_size);
    for (unsigned& l : m)
        l = rng() % L;
    std::sort(m.begin(), m.end());
    return m;
}

OState random_ostate(std::mt19937& rng, unsigned S, unsigned L)
{
    // Drawn first, so that bounded threads in an unbounded local can be dropped below and the two
    // parts stay disjoint.
    std::set<unsigned> unbounded;
    if (rng() % 2)
        for (unsigned n = rng() % 3; n > 0; --n)
            unbounded.insert(rng() % L);
    vec_t bounded;
    for (unsigned n = rng() % 4; n > 0; --n) {
        const unsigned l = rng() % L;
        if (!unbounded.count(l))
            bounded.push_back(l);
    }
    std::sort(bounded.begin(), bounded.end());
    return ostate(rng() % S, bounded, vec_t(unbounded.begin(), unbounded.end()));
}

// Runs 250 random operations on the store and the model, and compares every shared state after
// each step, including those the step did not touch.
void random_run(unsigned S, unsigned L, unsigned k, unsigned seed)
{
    std::mt19937 rng(seed);
    complement_vec cv(k, S, L);
    const family_t all = all_multisets(L, k);
    std::vector<family_t> covered(S);
    for (unsigned step = 0; step < 250; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const unsigned op = rng() % 3;
        const unsigned shared = rng() % S;
        if (op == 0) {
            // The state brings its own shared state, so the model is updated at s.shared and not
            // at the one drawn above.
            const OState s = random_ostate(rng, S, L);
            family_t fresh;
            for (const vec_t& p : projections(s, k))
                if (covered[s.shared].insert(p).second)
                    fresh.insert(p);
            EXPECT_EQ(cv.project_and_insert(s), fresh.size());
        } else {
            // Half of the time a current frontier member, else anything.
            const family_t before = minimal_uncovered(all, covered[shared]);
            // The size goes up to k + 1, so multisets above the bound are tried too, and with k =
            // 0 the modulus stays positive.
            vec_t m = random_multiset(rng, L, k + 1);
            if (rng() % 2 && !before.empty())
                m = *std::next(before.begin(), rng() % before.size());
            const bool minimal = before.count(m) != 0;
            if (minimal)
                covered[shared].insert(m);
            cmb_node key = node(m);
            if (op == 1) {
                const auto [found, joined] = cv.diff_insert(shared, key);
                EXPECT_EQ(found, minimal);
                // The expected joiners are the frontier after the step minus the one before. If m
                // was rejected, the model is unchanged and this is empty.
                family_t want;
                for (const vec_t& v : minimal_uncovered(all, covered[shared]))
                    if (!before.count(v))
                        want.insert(v);
                EXPECT_EQ(as_family(joined), want);
            } else {
                // Unlike diff_insert, this path reports only acceptance; its effect on the
                // frontier is checked by the comparison below.
                EXPECT_EQ(cv.at(shared).insert(key), minimal);
            }
        }
        std::size_t lower = 0, upper = 0;
        for (unsigned i = 0; i < S; ++i) {
            const family_t want = minimal_uncovered(all, covered[i]);
            ASSERT_EQ(frontier_of(cv, i), want) << "shared " << i;
            lower += covered[i].size();
            upper += want.size();
        }
        EXPECT_EQ(cv.lower_size(), lower);
        EXPECT_EQ(cv.upper_size(), upper);
        const std::string problem = check_complement_vec(cv);
        ASSERT_EQ(problem, "");
    }
}
} // namespace

TEST(Complement, RandomCoveringMatchesBruteForce)
{
    for (unsigned L = 1; L <= 4; ++L)
        for (unsigned k = 0; k <= 3; ++k)
            for (unsigned seed = 1; seed <= 3; ++seed) {
                SCOPED_TRACE("L " + std::to_string(L) + " k " + std::to_string(k) + " seed " + std::to_string(seed));
                // The term L * 10 + k stays below 101, so the 48 runs all get different seeds.
                random_run(2, L, k, seed * 101 + L * 10 + k);
                // A failed ASSERT leaves only random_run, so the loops have to stop themselves.
                if (HasFatalFailure())
                    return;
            }
}

/*
 * Pins the hash and the printed form of a node, and checks that node sets look up their stored
 * pointers by content rather than by address.
 */
#include "core/cmb_node.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

TEST(CmbNode, HashFollowsTheContentFormula)
{
    const std::vector<unsigned> v = {1, 2, 2};
    cmb_node n(v.begin(), v.end());
    std::uint64_t h = 3 + 0x9e3779b9ULL;
    for (unsigned x : v)
        h ^= (h << 6) + (h >> 2) + 0x9e3779b9ULL + x;
    EXPECT_EQ(hash_value(n), h);
    std::ostringstream os;
    os << n;
    EXPECT_EQ(os.str(), "1,2,2");
}

TEST(CmbNode, EqualityLooksAtTheWholeVectorInOrder)
{
    const std::vector<unsigned> a = {1, 2}, b = {2, 1}, c = {1, 2, 2};
    cmb_node na(a.begin(), a.end()), na2(a.begin(), a.end()), nb(b.begin(), b.end()), nc(c.begin(), c.end());
    cmb_node_set_t set = {&na, &nb, &nc};
    EXPECT_EQ(set.size(), 3u);
    // na2 is a different object from na, so the lookup succeeds only if the set hashes and
    // compares contents.
    EXPECT_TRUE(set.count(&na2));
    EXPECT_FALSE(cmb_node__eqstr()(&na, &nb));
    EXPECT_FALSE(cmb_node__eqstr()(&na, &nc));
    EXPECT_TRUE(cmb_node__eqstr()(&na, &na2));
}

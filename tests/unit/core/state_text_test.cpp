/*
 * Checks that a parsed backward state prints its locals in ascending order.
 */
#include "core/bstate.h"
#include "core/ostate.h"

#include <gtest/gtest.h>
#include <sstream>

TEST(BStateText, RoundTrip)
{
    BState s("2|3,0,3", false);
    std::ostringstream os;
    os << s;
    EXPECT_EQ(os.str(), "2|0,3,3");
}

// The sweep scale: the values it accepts, the ones it refuses, that the
// slices of one divisor share out every case exactly once, and that a slice
// is not tied to the residues the sweeps alternate by.
#include "sweep_scale.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(SweepScale, ReadsFullRunsAndSlices)
{
    const struct {
        const char* text;
        std::uint64_t divisor, offset;
        const char* shown;
    } cases[] = {
        {"", 1, 0, "1"}, {"1", 1, 0, "1"}, {"1/1", 1, 0, "1"}, {"1/8", 8, 0, "1/8"}, {"1/8:7", 8, 7, "1/8:7"},
        {"1/8:0", 8, 0, "1/8"},
    };
    for (const auto& c : cases) {
        const sweep::scale_t s = sweep::parse_scale(c.text);
        EXPECT_EQ(s.divisor, c.divisor) << c.text;
        EXPECT_EQ(s.offset, c.offset) << c.text;
        EXPECT_EQ(s.text(), c.shown) << c.text;
    }
    for (const char* bad : {"0", "2", "1/0", "1/8:8", "1/8:", "1/", "1/x", "1/8:-1", "1/8 ", " 1/8", "1/2/3",
                            "0.125", "1/9999999999"})
        EXPECT_THROW(sweep::parse_scale(bad), std::invalid_argument) << bad;
}

TEST(SweepScale, SlicesOfOneDivisorTakeEveryCaseOnce)
{
    for (std::uint64_t total : {0u, 1u, 7u, 8u, 9u, 150u}) {
        std::uint64_t shares = 0;
        for (std::uint64_t r = 0; r < 8; ++r) {
            const sweep::scale_t s = sweep::parse_scale("1/8:" + std::to_string(r));
            std::uint64_t taken = 0;
            for (std::uint64_t i = 0; i < total; ++i)
                taken += s.takes(i);
            EXPECT_EQ(taken, s.share(total)) << "1/8:" << r << " of " << total;
            shares += taken;
        }
        EXPECT_EQ(shares, total);
    }
    const sweep::scale_t full = sweep::parse_scale("1");
    EXPECT_TRUE(full.takes(0) && full.takes(12345));
    EXPECT_EQ(full.share(150), 150u);
}

// The sweeps pick their generator by seed % 2 and their settings by seed % 3
// and seed % 4: every slice of 1/8 and 1/16 must meet every residue, in about
// equal numbers, within the first 2000 cases.
TEST(SweepScale, EverySliceMeetsEveryResidue)
{
    for (std::uint64_t n : {8u, 16u})
        for (std::uint64_t r = 0; r < n; ++r) {
            const sweep::scale_t s = sweep::parse_scale("1/" + std::to_string(n) + ":" + std::to_string(r));
            for (std::uint64_t m : {2u, 3u, 4u}) {
                std::vector<std::uint64_t> seen(m, 0);
                for (std::uint64_t i = 0; i < 2000; ++i)
                    if (s.takes(i))
                        ++seen[i % m];
                for (std::uint64_t k = 0; k < m; ++k)
                    EXPECT_GT(seen[k] * m * n * 2, 2000u) << s.text() << ": residue " << k << " of " << m;
            }
        }
}

} // namespace

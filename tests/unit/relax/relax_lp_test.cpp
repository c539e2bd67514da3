// The refinement's support program kept across queries (support_lp_t):
// re-solved from its last basis after its last row changed, it must reach
// the optimum that a program built anew for the same demand reaches, over
// a long sequence of demands on generated nets (a stale coefficient or a
// basis carried over wrongly shows as a different optimum).
#include "relax/relax_lp.h"
#include "relax/relax_net.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// The support program's objective at y: sum over the allowed columns of
// min(1, max(0, -y C_c)), the most its u can take.
double support_value(const relax_net_t& net, const std::vector<double>& y)
{
    double total = 0;
    for (unsigned c = 0; c < net.columns.size(); ++c) {
        double dot = 0;
        for (const relax_entry_t& e : net.effect(c))
            dot += y[e.place] * e.coef;
        total += std::min(1.0, std::max(0.0, -dot));
    }
    return total;
}

relax_system_t random_system(std::mt19937& rng)
{
    auto pick = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
    relax_system_t s;
    s.S = 2 + pick(4);
    s.L = 2 + pick(4);
    const unsigned moves = 3 + pick(10);
    for (unsigned i = 0; i < moves; ++i) {
        const unsigned kind = pick(10);
        s.moves.push_back({pick(s.S), pick(s.L), pick(s.S), pick(s.L),
                           kind < 7   ? relax_kind_t::thread
                           : kind < 9 ? relax_kind_t::broadcast
                                      : relax_kind_t::spawn});
    }
    s.i_shared = pick(s.S);
    s.i_local = pick(s.L);
    s.single = pick(2) == 0;
    return s;
}

TEST(SupportProgram, KeptProgramReachesTheOptimumOfOneBuiltAnew)
{
    std::mt19937 rng(2026);
    unsigned compared = 0;
    for (unsigned net_index = 0; net_index < 200; ++net_index) {
        const relax_net_t net = build_relax_net(random_system(rng));
        const std::vector<char> allowed(net.columns.size(), 1);
        support_lp_t kept(net, allowed, {});
        for (unsigned query = 0; query < 20; ++query) {
            std::vector<std::int64_t> b(net.places, 0);
            for (std::int64_t& v : b)
                v = static_cast<std::int64_t>(rng() % 5) - 2;
            if (!kept.covers(b))
                continue;
            lp_work_t warm{100000, 0}, fresh{100000, 0};
            const auto a = kept.weights(b, warm);
            const auto f = support_weights(net, allowed, b, fresh, {});
            ASSERT_TRUE(a && f) << "net " << net_index << " query " << query;
            EXPECT_NEAR(support_value(net, *a), support_value(net, *f), 1e-6)
                << "net " << net_index << " query " << query;
            ++compared;
        }
    }
    EXPECT_GT(compared, 1000u);
}

} // namespace

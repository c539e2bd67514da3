// The lockstep of the concurrent searches on its own: two threads stand in
// for the searches, tick through many growing epochs and decide after a
// given number of ticks. Where the loser stops and who wins must follow
// from the ticks alone, on every repetition, whatever the scheduling.
#include "process_state_guard.h"
#include "run/coordination.h"
#include "run/lockstep.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::uint64_t never = std::numeric_limits<std::uint64_t>::max();

// One stand-in search: its ticks cycle through `parts`; it decides after
// `decide_after` ticks (never: it goes on until told to stop).
struct side_plan_t {
    std::vector<unsigned> parts;
    std::uint64_t decide_after;
};

struct lockstep_case_t {
    std::uint64_t fw_first, bw_first; // the first epoch's quotas (iterations)
    side_plan_t fw, bw;
};

// The epoch in which each tick of a plan falls, for `ticks` ticks: an
// epoch ends at the tick that brings its parts to its quota.
std::vector<std::uint64_t> epochs_of_ticks(lockstep_side_t side, const side_plan_t& plan, std::uint64_t ticks)
{
    std::vector<std::uint64_t> epoch_of(ticks);
    std::uint64_t e = 0, done = 0;
    for (std::uint64_t t = 0; t < ticks; ++t) {
        epoch_of[t] = e;
        done += plan.parts[t % plan.parts.size()];
        if (done >= lockstep.quota(side, e)) {
            ++e;
            done = 0;
        }
    }
    return epoch_of;
}

// The number of ticks that ends epoch e.
std::uint64_t ticks_through(lockstep_side_t side, const side_plan_t& plan, std::uint64_t e)
{
    std::uint64_t ticks = 0, epoch = 0, done = 0;
    while (epoch <= e) {
        done += plan.parts[ticks++ % plan.parts.size()];
        if (done >= lockstep.quota(side, epoch)) {
            ++epoch;
            done = 0;
        }
    }
    return ticks;
}

// The epoch a side that decides after n ticks ends in.
std::uint64_t end_epoch(lockstep_side_t side, const side_plan_t& plan)
{
    if (plan.decide_after == never)
        return never;
    if (plan.decide_after == 0)
        return 0;
    const std::vector<std::uint64_t> epoch_of = epochs_of_ticks(side, plan, plan.decide_after + 1);
    return epoch_of[plan.decide_after];
}

struct outcome_t {
    std::uint64_t ticks[2];
    bool fw_first, bw_first;
    bool operator==(const outcome_t& o) const
    {
        return ticks[0] == o.ticks[0] && ticks[1] == o.ticks[1] && fw_first == o.fw_first && bw_first == o.bw_first;
    }
};

std::uint64_t run_side(lockstep_side_t side, const side_plan_t& plan)
{
    std::uint64_t t = 0;
    for (;; ++t) {
        if (t == plan.decide_after) {
            lockstep.end(side, true);
            return t;
        }
        if (!lockstep.tick(side, plan.parts[t % plan.parts.size()])) {
            lockstep.end(side, false);
            return t + 1;
        }
    }
}

outcome_t run_case(const lockstep_case_t& c)
{
    reset_coordination();
    mu_list handover;
    lockstep.start(true, c.fw_first, c.bw_first, &handover);
    outcome_t o{};
    std::thread fw([&] { o.ticks[0] = run_side(lockstep_side_t::forward, c.fw); });
    std::thread bw([&] { o.ticks[1] = run_side(lockstep_side_t::backward, c.bw); });
    fw.join();
    bw.join();
    lockstep.stop();
    o.fw_first = shared_fw_finised_first;
    o.bw_first = shared_bw_finised_first;
    return o;
}

// What the rule says: the side that ended in the earlier epoch wins, the
// forward search on a tie, and the loser stops at the barrier of that
// epoch, unless it ended there itself.
outcome_t expected(const lockstep_case_t& c)
{
    const lockstep_side_t sides[2] = {lockstep_side_t::forward, lockstep_side_t::backward};
    const side_plan_t* plans[2] = {&c.fw, &c.bw};
    const std::uint64_t ends[2] = {end_epoch(sides[0], c.fw), end_epoch(sides[1], c.bw)};
    const unsigned winner = ends[0] <= ends[1] ? 0 : 1;
    const unsigned loser = 1 - winner;
    outcome_t o{};
    o.ticks[winner] = plans[winner]->decide_after;
    o.ticks[loser] = ends[loser] == ends[winner] ? plans[loser]->decide_after
                                                 : ticks_through(sides[loser], *plans[loser], ends[winner]);
    o.fw_first = winner == 0;
    o.bw_first = winner == 1;
    return o;
}

std::string describe(const lockstep_case_t& c)
{
    std::ostringstream os;
    auto plan = [&os](const char* name, const side_plan_t& p) {
        os << "; " << name << " parts";
        for (unsigned x : p.parts)
            os << ' ' << x;
        os << ", decides ";
        if (p.decide_after == never)
            os << "never";
        else
            os << "after " << p.decide_after;
    };
    os << "epoch " << c.fw_first << ':' << c.bw_first;
    plan("forward", c.fw);
    plan("backward", c.bw);
    return os.str();
}

} // namespace

TEST(Lockstep, EpochsGrowByASixteenthUpToTheCap)
{
    const process_state_guard guard;
    mu_list handover;
    lockstep.start(true, 64, 1, &handover);
    const std::uint64_t fw[] = {64, 68, 72, 76, 80, 85, 90};
    const std::uint64_t bw[] = {256, 272, 288, 304, 320, 340, 360};
    for (std::uint64_t e = 0; e < 7; ++e) {
        EXPECT_EQ(lockstep.quota(lockstep_side_t::forward, e), fw[e]) << "epoch " << e;
        EXPECT_EQ(lockstep.quota(lockstep_side_t::backward, e), bw[e]) << "epoch " << e;
    }
    EXPECT_EQ(lockstep.quota(lockstep_side_t::forward, 1000), 64u * 65536u);
    EXPECT_EQ(lockstep.quota(lockstep_side_t::backward, 1000), 256u * 65536u);
    lockstep.start(true, 999999999, 999999999, &handover); // the largest quotas the option takes
    EXPECT_EQ(lockstep.quota(lockstep_side_t::backward, 1000), 999999999ull * 256u * 65536u);
    lockstep.stop();
}

// Each case runs 20 times: every run must stop both sides where the rule
// says, with the same winner.
TEST(Lockstep, WinnerAndStopFollowFromTheTicksAlone)
{
    const process_state_guard guard;
    const unsigned it = lockstep_t::backward_iteration_parts;
    const std::vector<lockstep_case_t> cases = {
        // The backward search decides; the forward search never would.
        {64, 1, {{1}, never}, {{it}, 0}},
        {64, 1, {{1}, never}, {{it}, 1}},
        {64, 1, {{1}, never}, {{it}, 200}},
        {1, 1, {{1}, never}, {{it, 1, 1, 1}, 3000}},
        {3, 2, {{1}, never}, {{1, it, 1}, 1234}},
        // The forward search decides; the backward search never would.
        {64, 1, {{1}, 0}, {{it}, never}},
        {64, 1, {{1}, 5000}, {{it, 1}, never}},
        {1, 1, {{1}, 777}, {{it}, never}},
        {5, 3, {{1}, 4321}, {{1, 1, it}, never}},
        // Both decide: the earlier epoch wins, the forward search on a tie.
        {1, 1, {{1}, 100}, {{it}, 100}},
        {1, 1, {{1}, 100}, {{it}, 10}},
        {64, 1, {{1}, 64 * 9}, {{it}, 9}},
        {2, 1, {{1}, 50}, {{it, 1}, 2000}},
    };
    for (const lockstep_case_t& c : cases) {
        mu_list handover;
        lockstep.start(true, c.fw_first, c.bw_first, &handover); // for quota() in expected()
        const outcome_t want = expected(c);
        lockstep.stop();
        for (int run = 0; run < 20; ++run) {
            const outcome_t got = run_case(c);
            ASSERT_TRUE(got == want) << describe(c) << ", run " << run << ": forward stopped after " << got.ticks[0]
                                     << " ticks (expected " << want.ticks[0] << "), backward after " << got.ticks[1]
                                     << " (expected " << want.ticks[1] << "), finished first: forward "
                                     << got.fw_first << " backward " << got.bw_first << " (expected "
                                     << want.fw_first << " " << want.bw_first << ")";
        }
    }
}

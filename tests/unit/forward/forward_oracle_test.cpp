// The forward search against the independent checker on generated systems:
// a cover it reports must be real, and a system it explores completely
// without finding a cover must be safe.
#include "core/lowerset.h"
#include "core/types.h"
#include "forward/fw.h"
#include "model/net.h"
#include "run/coordination.h"
#include "run/counters.h"
#include "run/settings.h"

#include "generator.h"
#include "oracle.h"
#include "process_state_guard.h"
#include "sweep_scale.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace {

// Loads a generated case into the global net, as the reader and the set-up
// would: spawns go through the pool local L and a fresh shared state each.
void load(const oracle::Case& c)
{
    const oracle::System& sys = c.system;
    net.reset();
    BState::S = sys.S;
    BState::L = sys.L;
    net.spawn_local = sys.L;
    for (const auto& t : sys.transitions) {
        const Thread_State from{t.s1, t.l1}, to{t.s2, t.l2};
        switch (t.kind) {
        case oracle::Kind::Thread:
            net.store_transition(from, to, thread_transition);
            break;
        case oracle::Kind::Broadcast:
            net.store_transition(from, to, broadcast_transition);
            break;
        case oracle::Kind::Spawn:
            net.store_spawn(from, to);
            break;
        }
    }
    net.index_transitions();
    if (net.has_spawns)
        BState::L = sys.L + 1;
    OState::S = BState::S;
    OState::L = BState::L;

    OState init(c.i_shared);
    if (c.single)
        init.bounded.add(c.i_local);
    else
        init.unbounded.insert(c.i_local);
    if (net.has_spawns)
        init.unbounded.insert(net.spawn_local);
    net.init = init;
    OState target(c.target.shared);
    for (unsigned l = 0; l < sys.L; ++l)
        target.bounded.add(l, c.target.counts[l]);
    net.target_fw = target;
    net.check_target = true;
}

// Detaches the channels and sends the standard streams to `sink` (the
// test's guard attaches them again).
void quiet(std::ostream& sink)
{
    std::cout.rdbuf(sink.rdbuf());
    std::cerr.rdbuf(sink.rdbuf());
    statsout.rdbuf(nullptr);
    fwinfo.rdbuf(nullptr);
}

} // namespace

TEST(ForwardOracle, AgreesWithTheCheckerOnGeneratedSystems)
{
    std::ostringstream sink; // outlives the guard that detaches it
    const process_state_guard guard;
    const sweep::scale_t scale = sweep::scale();
    quiet(sink);
    const unsigned width_bound = 30;
    unsigned coverable = 0, safe = 0, inconclusive = 0;
    for (std::uint32_t seed = 1; seed <= 1000; ++seed) {
        if (!scale.takes(seed - 1))
            continue;
        const oracle::Case c = oracle::generate_case(seed);
        const bool expected = oracle::backward_coverable(c.system, c.target, c.i_shared, c.i_local, c.single).coverable;
        load(c);
        reset_coordination();
        execution_state = exec_successful;
        max_fw_width = width_bound;
        // Every order and both weights take turns.
        const auto order = static_cast<unordered_priority_set<OState const*>::order_t>(seed % 3);
        fw_weight = static_cast<int>(seed / 3 % 2);
        {
            lowerset_vec store(2, static_cast<unsigned>(BState::S));
            do_fw_bfs(&net, 500, &store, &shared_cmb_deque, false, order);
        }
        const bool found = !fw_safe;
        const std::string what = "seed " + std::to_string(seed) + " target " + c.target_text + " init " +
                                 std::to_string(c.i_shared) + "/" + std::to_string(c.i_local) +
                                 (c.single ? " single" : "") + "\n" + c.tts;
        if (found) {
            EXPECT_TRUE(expected) << "reported a cover the checker rules out: " << what;
            ++coverable;
        } else if (fw_state_blocked) {
            ++inconclusive;
        } else {
            EXPECT_FALSE(expected) << "explored completely but missed the cover: " << what;
            EXPECT_TRUE(shared_fw_done);
            ++safe;
        }
    }
    EXPECT_TRUE(shared_cmb_deque.empty());
    std::clog << "scale " << scale.text() << ": covers found " << coverable << ", explored safe " << safe
              << ", inconclusive (width bound " << width_bound << ") " << inconclusive << std::endl;
    EXPECT_GT(coverable, 0u);
    EXPECT_GT(safe, 0u);
}

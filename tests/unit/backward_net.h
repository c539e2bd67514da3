// Test helpers for the backward search: load a small thread transition
// system (in the independent checker's format) into the global `net` the way
// the reader and the set-up would, and run the backward search alone on it.
#pragma once

#include "backward/bw.h"
#include "core/bstate.h"
#include "core/complement.h"
#include "core/lowerset.h"
#include "core/ostate.h"
#include "core/types.h"
#include "model/net.h"
#include "oracle.h"
#include "run/coordination.h"

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace bw_test {

inline bool has_spawns(const oracle::System& sys)
{
    for (const auto& t : sys.transitions)
        if (t.kind == oracle::Kind::Spawn)
            return true;
    return false;
}

// Transitions, dimensions (plus the spawn pool local when there are spawns),
// the initial state (i_local unbounded, or one thread when `single`, plus
// the pool unbounded) and the target text as the net's target.
inline void load_net(const oracle::System& sys, const std::string& target, unsigned i_shared, unsigned i_local,
                     bool single)
{
    net.reset();
    shared_cmb_deque.take_all();
    const bool spawns = has_spawns(sys);
    BState::S = sys.S;
    BState::L = sys.L + (spawns ? 1 : 0);
    net.spawn_local = sys.L;
    for (const auto& t : sys.transitions) {
        const Thread_State from{t.s1, t.l1}, to{t.s2, t.l2};
        if (t.kind == oracle::Kind::Spawn)
            net.store_spawn(from, to);
        else
            net.store_transition(from, to, t.kind == oracle::Kind::Thread ? thread_transition : broadcast_transition);
    }
    net.index_transitions();
    OState::S = BState::S;
    OState::L = BState::L;

    OState init(i_shared);
    if (single)
        init.bounded.add(i_local);
    else
        init.unbounded.insert(i_local);
    if (spawns)
        init.unbounded.insert(sys.L);
    net.init = init;
    net.init_local = i_local;

    net.target = std::make_unique<BState>(target, true);
    net.target_fw = OState(net.target->shared, net.target->local.begin(), net.target->local.end());
    net.check_target = true;
}

inline void load_net(const std::string& tts, const std::string& target, unsigned i_shared = 0, unsigned i_local = 0,
                     bool single = false)
{
    std::istringstream in(tts);
    load_net(oracle::parse_tts(in), target, i_shared, i_local, single);
}

struct bw_result_t {
    bool safe = true;
    int execution = 0;
    std::string err; // what the search wrote to standard error
};

// Runs the backward search alone (coordination flags reset; only what the
// caller appended to the hand-over list since `load_net` is handed over)
// with the given bound and work-set order.
inline bw_result_t run_backward(unsigned k, unordered_priority_set<BState const*>::order_t order,
                                const std::vector<BState>& replay = {})
{
    reset_coordination();
    execution_state = exec_successful;
    complement_vec_t C(k, static_cast<unsigned>(BState::S), static_cast<unsigned>(BState::L));
    std::ostringstream err;
    std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
    Pre2(&net, k, order, &C, replay, false);
    std::cerr.rdbuf(old);
    bw_result_t r;
    r.safe = bw_safe;
    r.execution = execution_state;
    r.err = err.str();
    execution_state = exec_successful;
    return r;
}

inline void silence_all()
{
    for (std::ostream* os : {&statsout, &fwinfo, &preinf, &bout, &dout})
        if (has_buffer(*os))
            silence(*os);
}

} // namespace bw_test

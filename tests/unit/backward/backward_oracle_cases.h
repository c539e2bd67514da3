// What the differential tests of the backward search against the
// independent checker share (backward_oracle_test.cpp on generated systems,
// backward_handover_oracle_test.cpp with the forward search's hand-over):
// the systems they draw, the configurations of a run and their names, and
// the set-up every such test makes. Every run must give the checker's
// verdict.
#pragma once

#include "backward_net.h"
#include "core/priority_set.h"
#include "generator.h"
#include "process_state_guard.h"
#include "run/settings.h"
#include "verdict_report.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

namespace bw_oracle {

typedef unordered_priority_set<BState const*> pset_t;

// One run of the backward search: bound, work-set order, weight (0 widths,
// 1 depths) and deferral.
struct config_t {
    unsigned k;
    pset_t::order_t order;
    int weight;
    bool defer;
};

// Larger systems than the shared generator draws (up to 6 shared and 5
// local states, up to 16 transitions), where trees share states and roots
// block each other more often.
inline oracle::Case larger_case(std::uint32_t seed)
{
    std::mt19937 rng(seed);
    auto pick = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
    oracle::Case c;
    c.seed = seed;
    oracle::System& sys = c.system;
    sys.S = 2 + pick(5);
    sys.L = 2 + pick(4);
    const unsigned wanted = 4 + pick(13);
    for (unsigned attempt = 0; sys.transitions.size() < wanted && attempt < 200; ++attempt) {
        oracle::Transition t;
        const unsigned kind = pick(8);
        t.kind = kind < 5 ? oracle::Kind::Thread : kind < 7 ? oracle::Kind::Broadcast : oracle::Kind::Spawn;
        t.s1 = pick(sys.S);
        t.l1 = pick(sys.L);
        t.s2 = pick(3) == 0 ? t.s1 : pick(sys.S);
        t.l2 = pick(sys.L);
        if (std::find(sys.transitions.begin(), sys.transitions.end(), t) == sys.transitions.end())
            sys.transitions.push_back(t);
    }
    c.target.shared = pick(sys.S);
    c.target.counts.assign(sys.L, 0);
    const unsigned threads = 1 + pick(3);
    for (unsigned i = 0; i < threads; ++i)
        ++c.target.counts[pick(sys.L)];
    c.i_shared = pick(sys.S);
    c.i_local = pick(sys.L);
    c.single = pick(4) == 0;
    c.target_text = oracle::target_text(c.target);
    return c;
}

// The system of a seed: the shared generator's for odd seeds, a larger one
// for even seeds.
inline oracle::Case draw_case(std::uint32_t seed)
{
    return seed % 2 ? oracle::generate_case(seed / 2) : larger_case(seed / 2);
}

// Whether the checker finds the case's target coverable.
inline bool checker_coverable(const oracle::Case& c)
{
    return oracle::backward_coverable(c.system, c.target, c.i_shared, c.i_local, c.single).coverable;
}

inline std::string describe(const oracle::Case& c, const config_t& cfg)
{
    return std::string(c.tts.empty() ? "larger " : "") + "seed " + std::to_string(c.seed) + " target " + c.target_text +
           " init " + std::to_string(c.i_shared) + "/" + std::to_string(c.i_local) + (c.single ? " single" : "") +
           " k=" + std::to_string(cfg.k) + " order=" + std::string(1, "SLR"[cfg.order]) +
           " weight=" + std::string(1, "WD"[cfg.weight]) + (cfg.defer ? " defer" : "");
}

// Loads the case and sets the run's weight, deferral and random seed.
inline void load(const oracle::Case& c, const config_t& cfg, std::uint32_t seed)
{
    bw_test::load_net(c.system, c.target_text, c.i_shared, c.i_local, c.single);
    bw_weight = cfg.weight;
    defer = cfg.defer;
    random_seed = seed;
}

// The set-up of an oracle test, undone at its end: the process state kept,
// an abort names the run under way, the engines silent, the consistency
// checker on.
struct session_t {
    const process_state_guard guard;
    const bw_test::abort_names_run_t abort_names_run;

    session_t()
    {
        bw_test::silence_all();
        run_consistency_checks = true;
    }
};

} // namespace bw_oracle

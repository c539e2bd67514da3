// Breadth-first search over concrete states, for targets the engines found
// coverable: where the backward fixpoint drowns in minimal states (targets
// of many threads), a short run with few threads is often near. Round r
// starts from r threads (one when single) and keeps states of at most
// r + r + |target| threads, so every run is found in some round.
//
// Invariant: every node but the round's initial state is the successor of
// its parent node by its transition, and no state is stored twice in a
// round.
#pragma once

#include "check/tts_system.h"
#include "check/witness.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

class forward_explorer
{
public:
    // `stop`, when given, is asked every few thousand transitions tried:
    // once it returns true the search stops for good and finds nothing.
    forward_explorer(const tts_system_t& sys, const witness_problem_t& p, std::function<bool()> stop = {});

    // Expands up to `budget` states; true once a covering state is found
    // (then `run` holds the run to it).
    bool step(unsigned budget);

    witness_t run() const { return run_; }

private:
    struct node_t {
        global_state_t state;
        std::size_t parent;
        const tts_transition_t* via;
    };
    struct state_hash {
        std::size_t operator()(const global_state_t& s) const;
    };

    void start_round();
    void expand(std::size_t i);
    bool covers(const global_state_t& s) const;
    bool found(std::size_t i);

    const tts_system_t& sys_;
    const witness_problem_t& p_;
    std::size_t round_ = 0, cap_ = 0, at_ = 0;
    bool cap_hit_ = false;
    std::vector<node_t> nodes_;
    std::unordered_map<global_state_t, std::size_t, state_hash> seen_;
    witness_t run_;
    std::function<bool()> stop_;
    std::uint64_t polled_ = 0;
    bool stopped_ = false;
};

// The forward search over concrete states alone, for at most about `budget`
// expansions: a counterexample run when it finds one, nothing otherwise
// (which proves nothing).
std::optional<witness_t> explore_forward(const tts_system_t& sys, const witness_problem_t& problem, std::size_t budget);

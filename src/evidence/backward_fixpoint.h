// The plain backward fixpoint over minimal states of a system as its file
// states it, expanding first the states nearest to an initial state. It
// remembers, for every state it keeps, the transition and the state it was
// derived from:
// - when it keeps a state below an initial state, the chain from there to
//   the target, replayed from the initial state with that many threads, is a
//   concrete counterexample (backward_counterexample);
// - when it ends without, its minimal states (basis) are a certificate:
//   their upward closure holds the target, no initial state, and all
//   predecessors.
// It runs in slices (step), so that other searches can take turns with it.
//
// Invariant: the kept states form an antichain per shared state; every kept
// state other than the target and the seeds reaches its parent by its
// transition.
#pragma once

#include "check/tts_system.h"
#include "check/witness.h"
#include "evidence/path_region.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <unordered_map>
#include <utility>
#include <vector>

class backward_fixpoint
{
public:
    static constexpr std::size_t no_entry = std::numeric_limits<std::size_t>::max();

    struct entry_t {
        global_state_t state;
        std::size_t parent; // the state this one leads to; no_entry for the target and the seeds
        const tts_transition_t* via;
        bool alive; // false once a smaller state was kept
    };

    // With a region, only states inside it are kept (the region must outlive
    // the search). The seeds are kept from the start besides the target.
    // `stop`, when given, is asked every few thousand predecessors: once it
    // returns true the search stops for good, within an expansion too (a
    // state of a million threads has a million predecessors under a
    // broadcast), and only ever answers `running`.
    backward_fixpoint(const tts_system_t& sys, const witness_problem_t& p, const path_region* region = nullptr,
                      std::vector<global_state_t> seeds = {}, std::function<bool()> stop = {});

    // Expands up to `budget` waiting states. Returns `running` while states
    // wait, `hit` once a kept state lies below an initial state (`hit_index`
    // names it), `done` at the fixpoint.
    enum class status_t { running, hit, done };
    status_t step(unsigned budget);

    std::size_t hit_index = no_entry;

    // The kept states, by shared state and then locals.
    std::vector<global_state_t> basis() const;

    const entry_t& at(std::size_t i) const { return entries_[i]; }

private:
    bool start();
    bool expand(std::size_t i);
    bool admit(const global_state_t& u, std::size_t parent, const tts_transition_t* via);
    std::size_t distance(const global_state_t& u) const;

    const witness_problem_t& p_;
    const path_region* region_;
    std::vector<global_state_t> seeds_;
    std::unordered_map<unsigned, std::vector<const tts_transition_t*>> into_shared_;
    struct kept_t {
        std::size_t index;
        std::uint64_t signature; // locals_signature of its locals
    };
    std::unordered_map<unsigned, std::vector<kept_t>> kept_; // alive entries by shared state
    std::vector<entry_t> entries_;
    // Waiting states, nearest to an initial state first (then oldest first):
    // any order reaches the same fixpoint, this one reaches a state below an
    // initial state sooner.
    typedef std::pair<std::size_t, std::size_t> waiting_t; // distance, index
    std::priority_queue<waiting_t, std::vector<waiting_t>, std::greater<waiting_t>> work_;
    std::vector<global_state_t> preds_;
    bool started_ = false;
    std::function<bool()> stop_;
    std::uint64_t polled_ = 0;
    bool stopped_ = false;
    bool stopping();
};

// The run from the initial state through the chain of `search` that starts
// at `first` (a state below an initial state): each state of the chain
// covers the one before, so every step is enabled. Throws std::logic_error
// should a step not be enabled.
witness_t backward_counterexample(const backward_fixpoint& search, std::size_t first, const witness_problem_t& p);

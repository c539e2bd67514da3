// Random walks through a net's reachable markings, for questions whose
// answer one marking proves on nets too large to explore: from the initial
// marking (the least one), each step fires an enabled transition drawn
// uniformly, and a walk starts afresh after max_depth firings, at a
// deadlock or where a firing would overflow a count. The draws come from
// the seed alone, so the same seed gives the same walks; the observer sees
// every marking of every walk with the run that reached it.
//
// Invariant of a result: max_tokens and ever_enabled cover the markings the
// walks met (lower bounds of the net's bounds, transitions enabled
// somewhere); walks never claim to have seen every marking.
#pragma once

#include "explore/explore_net.h"
#include "explore/explore_observer.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

enum class walk_status_t {
    observer_done, // the observer needed no more markings
    steps_budget,  // max_steps firings made
    stopped,       // the stop predicate said so
    out_of_memory, // an allocation failed
    dead_initial,  // the initial marking enables nothing: the one marking was met
};

const char* walk_status_name(walk_status_t s);

struct walk_settings_t {
    std::uint64_t seed = 1;
    std::uint64_t max_depth = 10000; // firings per walk (at least 1)
    std::uint64_t max_steps = std::numeric_limits<std::uint64_t>::max(); // firings over all walks
    std::function<bool()> stop; // asked every stop_interval firings; true ends the walks
    std::uint64_t stop_interval = 4096;
};

struct walk_result_t {
    walk_status_t status = walk_status_t::out_of_memory;
    std::uint64_t walks = 0;     // started
    std::uint64_t steps = 0;     // firings tried
    std::uint64_t deadlocks = 0; // walks that ended in a deadlock
    std::uint64_t overflows = 0; // walks that ended at a firing that would overflow
    std::vector<tokens_t> max_tokens; // per place, over the markings met
    std::vector<char> ever_enabled;   // per transition
};

// `observer` may be null.
walk_result_t random_walks(const explore_net_t& net, explore_observer_t* observer, const walk_settings_t& settings);

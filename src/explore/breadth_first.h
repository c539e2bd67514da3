// The breadth-first exploration of a net's reachable markings, one for all
// the questions asked of the net: from the least initial marking, each
// stored marking is expanded in the order stored, its enabled transitions
// fired in ascending order, so that every run stores the same markings in
// the same order and the run to each is a shortest one. An observer sees
// every new marking and the enabled transitions of every expanded one, and
// may end the exploration; budgets of markings and bytes, a stop predicate
// and the memory of the machine end it too, each with its own status.
//
// Invariant of a result: `complete` means every reachable marking is
// stored: the stored set holds the initial marking, is closed under every
// transition, no firing overflowed, and the initial marking is the only
// one (init is exact everywhere). `complete_from_least` is the same closure
// from the least initial marking of a net that has others. max_tokens
// holds per place the largest count of any stored marking; ever_enabled
// marks the transitions enabled in some expanded marking (in a complete
// exploration: in some reachable marking).
#pragma once

#include "explore/explore_net.h"
#include "explore/explore_observer.h"
#include "explore/layout_policy.h"
#include "explore/marking_store.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

enum class explore_status_t {
    complete,            // every reachable marking stored
    complete_from_least, // every marking reachable from the least initial marking; others exist
    observer_done,       // the observer needed no more markings
    markings_budget,     // one more marking would exceed max_markings (or the store's most)
    bytes_budget,        // storing one more would exceed max_bytes
    out_of_memory,       // an allocation failed
    stopped,             // the stop predicate said so
    overflow,            // every other marking seen, but some firing would have overflowed a count
};

const char* explore_status_name(explore_status_t s);

// The budget of an exploration, and how it packs its markings.
struct explore_settings_t {
    std::uint64_t max_markings = marking_store_t::max_markings;
    std::uint64_t max_bytes = std::numeric_limits<std::uint64_t>::max(); // the store's records and table
    // Asked every stop_interval firings and expansions, and while the
    // store's table grows or its records are packed anew
    // (marking_store_t::stop); true ends the exploration.
    std::function<bool()> stop;
    std::uint64_t stop_interval = 4096;
    marking_encoding_t encoding = marking_encoding_t::automatic; // the others: for tests and measurements
};

struct explore_result_t {
    explore_status_t status = explore_status_t::out_of_memory;
    bool overflowed = false;     // a firing would have overflowed a count (its marking is missing)
    bool initial_exact = true;   // the net has one initial marking
    std::uint64_t markings = 0;  // stored
    std::uint64_t expanded = 0;  // whose successors were all computed
    std::uint64_t firings = 0;   // successors computed, new or not
    std::uint64_t bytes = 0;     // the store's storage at the end
    std::vector<tokens_t> max_tokens; // per place
    std::vector<char> ever_enabled;   // per transition

    bool complete() const { return status == explore_status_t::complete; }
};

struct exploration_t {
    std::unique_ptr<marking_store_t> store; // null only when it could not be allocated
    explore_result_t result;
};

// Explores from the least initial marking; `observer` may be null.
exploration_t explore_breadth_first(const explore_net_t& net, explore_observer_t* observer,
                                    const explore_settings_t& settings);

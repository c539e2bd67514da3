// What an exploration or a walk shows of every marking it meets, to the
// questions asked of the net: the marking's counts, how to rebuild the run
// to it, and the transitions enabled there. An observer that has its
// answers says so, and the exploration stops.
//
// Invariant of explore_seen_t: in a breadth-first exploration (in_walk
// false) the marking is `store`'s `id`; in a random walk (in_walk true)
// `walk` holds the transitions fired since the walk left the initial
// marking, and store is null. `tokens` holds one count per place; it and
// `walk` are valid only during the call.
#pragma once

#include "explore/marking_store.h"

#include <span>
#include <vector>

struct explore_seen_t {
    std::span<const tokens_t> tokens;
    const marking_store_t* store = nullptr;
    marking_id_t id = no_marking;
    std::span<const unsigned> walk;
    bool in_walk = false;
};

// The transitions from the initial marking to the marking seen.
inline std::vector<unsigned> seen_run(const explore_seen_t& seen)
{
    if (seen.in_walk)
        return std::vector<unsigned>(seen.walk.begin(), seen.walk.end());
    return store_run(*seen.store, seen.id);
}

class explore_observer_t
{
public:
    virtual ~explore_observer_t() = default;
    // A marking met: in an exploration, each marking once, when it is
    // stored; in a walk, every marking of every walk, the initial one at
    // each walk's start. False: no more markings are needed.
    virtual bool marking(const explore_seen_t& seen) = 0;
    // The transitions enabled in a marking met before: in an exploration
    // when the marking is expanded, ascending (an exploration that ends
    // early has stored markings it never expanded); in a walk at every
    // step, in no particular order. Empty: a deadlock. False: no more
    // markings are needed.
    virtual bool enabled(const explore_seen_t& seen, std::span<const unsigned> transitions)
    {
        (void)seen;
        (void)transitions;
        return true;
    }
};

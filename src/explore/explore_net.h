// A net compiled for firing, read-only once built: per transition its needs
// (the guards merged with the tokens its decrements take), its constant
// changes, its transfers and the places its firing can change, each a range
// of one flat array (a net of 100,000 transitions of a few entries each
// holds no vector per transition); per place the transitions whose enabling
// reads it, by the count they need, so that a change of the place from a to
// b concerns only the transitions that need more than min(a, b) and at most
// max(a, b). The exploration and the walks fire with it, on markings held as
// token counts per place.
//
// A transition is enabled in m exactly when m[p] >= count for each of its
// needs; firing adds the constants, then moves all tokens of every origin
// (as they are after the constants) into its destination, every origin at
// once (transfer_firing in firing.h).
//
// Invariant: for transition t, entries [begin[t], begin[t + 1]) of each
// table are its own; needs name distinct places, ascending, each with a
// count of at least 1; constants are non-zero, ascending by place; touched
// places are distinct and ascending, and include every place a constant or
// transfer names; the reader range of place p lists each transition with a
// need on p once, ascending by that need (then by transition); every index
// is below `places` or `transitions`.
#pragma once

#include "petri/petri_net.h"

#include <cstdint>
#include <span>
#include <vector>

typedef std::uint64_t tokens_t; // the tokens of one place

struct explore_net_t {
    unsigned places = 0;
    unsigned transitions = 0;

    std::vector<std::uint32_t> need_begin; // per transition, and one past the last
    std::vector<unsigned> need_place;
    std::vector<tokens_t> need_count;

    std::vector<std::uint32_t> constant_begin;
    std::vector<unsigned> constant_place;
    std::vector<std::int64_t> constant_value;

    std::vector<std::uint32_t> transfer_begin;
    std::vector<unsigned> transfer_from; // the origin
    std::vector<unsigned> transfer_to;   // the place its tokens go to

    std::vector<std::uint32_t> touched_begin;
    std::vector<unsigned> touched_place; // every place the firing may change

    std::vector<std::uint32_t> reader_begin; // per place, and one past the last
    std::vector<unsigned> reader;            // the transitions with a need there
    std::vector<tokens_t> reader_need;       // and that need, the range ascending by it

    std::vector<tokens_t> initial; // the least initial marking
    // Every place starts with exactly its initial count; false when init
    // says "at least" somewhere or leaves a place out (any number there).
    bool initial_exact = true;

    unsigned max_touched = 0;   // the most touched places of one transition
    unsigned max_transfers = 0; // the most transfers of one transition
};

explore_net_t compile_net(const petri_net_t& net);

// Whether transition t is enabled in m (m holds one count per place).
inline bool explore_enabled(const explore_net_t& net, unsigned t, const tokens_t* m)
{
    for (std::uint32_t i = net.need_begin[t]; i < net.need_begin[t + 1]; ++i)
        if (m[net.need_place[i]] < net.need_count[i])
            return false;
    return true;
}

inline bool explore_enabled(const explore_net_t& net, unsigned t, std::span<const tokens_t> m)
{
    return explore_enabled(net, t, m.data());
}

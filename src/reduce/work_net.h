// The net the rules work on: places by their original index (removed ones
// flagged), transitions in place/transition form, each with the word of
// original transitions it stands for, and the indexes of readers and
// writers per place. Transitions are never erased from the vector, only
// flagged; merged ones are appended.
//
// Invariant: alive transitions name only alive places; after index_net,
// readers[p] (transitions with pre(p) > 0) and writers[p] (post(p) > 0)
// list the alive transitions, ascending; `visible_reader[p]` says whether
// an alive visible transition reads p. A transition is visible when the
// first transition of its word is a visible original one.
#pragma once

#include "reduce/reduce_step.h"
#include "reduce/rule_stats.h"
#include "reduce/transition_arcs.h"

#include <cstdint>
#include <vector>

struct work_transition_t {
    pt_arcs_t arcs;
    std::vector<unsigned> word; // original transitions, in firing order
    bool visible = false;
    bool alive = true;
};

struct work_net_t {
    std::vector<std::int64_t> m0; // per place
    std::vector<char> place_alive;
    std::vector<char> place_visible;
    std::vector<work_transition_t> transitions;

    std::vector<std::vector<unsigned>> readers, writers;
    std::vector<char> visible_reader;

    std::vector<char> dead_original; // per original transition: proved never enabled
    std::vector<reduce_step_t> steps;
    std::uint64_t work = 0; // arc visits so far
};

// Rebuilds readers, writers and visible_reader.
void index_net(work_net_t& net);

// Flags a transition removed (the index goes stale until index_net).
void kill_transition(work_net_t& net, unsigned t);
// Removes a place from every alive transition and flags it removed.
void kill_place(work_net_t& net, unsigned p);

// Removes transitions never enabled: marks the first of each one's word
// dead and logs their changes with `empty_places` for the certificates.
void kill_dead(work_net_t& net, const std::vector<unsigned>& transitions, std::vector<unsigned> empty_places);

struct net_size_t {
    std::int64_t places = 0, transitions = 0, arcs = 0;
};
net_size_t size_of(const work_net_t& net);

// The system read as a net, built once and kept sparse: one place per
// shared state (exactly one token among them) and one per local state (its
// thread count); places are numbered shared states first, then locals.
//
// Every column is one way the marking changes, with its effect (a sparse
// vector of place changes) and the places that must be marked for it to
// happen at all:
//  - a thread move takes the tokens of its source shared and local places
//    and puts one on each target place;
//  - a spawn keeps its source local and adds one to its target local;
//  - a broadcast is two columns: its shared move, and the amount it takes
//    from its source local to its target local (any non-negative amount per
//    firing, which over-approximates "every thread"; the amount needs the
//    source shared place marked and its source local);
//  - the initial threads: with any number of them, one generator column per
//    local that starts with a free count; it needs nothing.
// The initial marking is the initial shared token (plus the initial thread
// with a single one).
//
// Invariant: `effect` entries of one column have distinct places and no zero
// coefficient; `move` indexes `system.moves` for move columns, -1 for
// generators; the amount column of a broadcast directly follows its shared
// move column.
#pragma once

#include "relax/relax_system.h"

#include <cstdint>
#include <vector>

struct relax_entry_t {
    unsigned place = 0;
    int coef = 0;
};

enum class column_role_t { move, amount, generator };

struct relax_column_t {
    std::vector<relax_entry_t> effect;
    std::vector<unsigned> inputs; // places that must hold a token
    column_role_t role = column_role_t::move;
    int move = -1;
};

struct relax_net_t {
    relax_system_t system;
    unsigned places = 0;
    std::vector<relax_column_t> columns;
    std::vector<unsigned> initial_marked; // places marked initially (generators aside)
    // Per place, the columns that read it as an input.
    std::vector<std::vector<unsigned>> readers;

    unsigned shared_place(unsigned s) const { return s; }
    unsigned local_place(unsigned l) const { return system.S + l; }
};

relax_net_t build_relax_net(const relax_system_t& system);

// Throws std::invalid_argument when the target names a shared state or a
// local outside the system.
void check_within(const relax_net_t& net, const relax_target_t& target);

// The places (indexed by place) that a target asks for: one for its shared
// state and its thread count per local.
std::vector<std::int64_t> target_demand(const relax_net_t& net, const relax_target_t& target);
// The initial marking (generators not fired).
std::vector<std::int64_t> initial_marking(const relax_net_t& net);

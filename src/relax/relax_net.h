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

#include "relax/relax_stop.h"
#include "relax/relax_system.h"

#include <cstdint>
#include <span>
#include <vector>

struct relax_entry_t {
    unsigned place = 0;
    int coef = 0;
};

enum class column_role_t { move, amount, generator };

// A column's effect and inputs lie in the net's two pools, where the
// columns' entries follow each other: a large net has tens of thousands of
// columns of two to four entries, and a vector of its own for each would
// weigh more than the entries.
struct relax_column_t {
    std::uint32_t effect_first = 0, effect_size = 0; // in `relax_net_t::effects`
    std::uint32_t inputs_first = 0, inputs_size = 0; // in `relax_net_t::input_places`
    column_role_t role = column_role_t::move;
    int move = -1;
};

struct relax_net_t {
    relax_system_t system;
    unsigned places = 0;
    std::vector<relax_column_t> columns;
    std::vector<relax_entry_t> effects;   // every column's effect, in column order
    std::vector<unsigned> input_places;   // every column's inputs, in column order
    std::vector<unsigned> initial_marked; // places marked initially (generators aside)
    // Per place, the columns that read it as an input (`readers_of`), one
    // place after the other: place p's are reader_columns[reader_first[p],
    // reader_first[p + 1]). Filled by `build_relax_net`.
    std::vector<std::uint32_t> reader_first;
    std::vector<unsigned> reader_columns;

    unsigned shared_place(unsigned s) const { return s; }
    unsigned local_place(unsigned l) const { return system.S + l; }

    // Column c's effect (a sparse vector of place changes) and the places
    // that must hold a token for it to happen.
    std::span<const relax_entry_t> effect(unsigned c) const
    {
        return {effects.data() + columns[c].effect_first, columns[c].effect_size};
    }
    std::span<const unsigned> inputs(unsigned c) const
    {
        return {input_places.data() + columns[c].inputs_first, columns[c].inputs_size};
    }
    std::span<const unsigned> readers_of(unsigned p) const
    {
        return {reader_columns.data() + reader_first[p], reader_first[p + 1] - reader_first[p]};
    }
    // Appends a column with that effect and those inputs.
    void add_column(std::span<const relax_entry_t> effect, std::span<const unsigned> inputs, column_role_t role,
                    int move);
};

// Throws relax_stopped_t once `stop` holds (asked every 16384 moves).
relax_net_t build_relax_net(relax_system_t system, const lp_stop_t& stop = {});

// Throws std::invalid_argument when the target names a shared state or a
// local outside the system.
void check_within(const relax_net_t& net, const relax_target_t& target);

// The places (indexed by place) that a target asks for: one for its shared
// state and its thread count per local.
std::vector<std::int64_t> target_demand(const relax_net_t& net, const relax_target_t& target);
// The initial marking (generators not fired).
std::vector<std::int64_t> initial_marking(const relax_net_t& net);

// The steps of a reduction that a certificate of the state equation must
// be carried back through (carry_weights.h). Every other step only removes
// places (whose weight is then 0) or transitions whose change of the
// marking is 0 or equal to a kept transition's, under which place weights
// carry back unchanged.
//
// Invariant: places are original place indices; columns ascend by place.
#pragma once

#include "reduce/transition_arcs.h"

#include <cstdint>
#include <vector>

struct reduce_step_t {
    enum kind_t {
        // Transitions removed as never enabled: their changes of the
        // marking, and the places shown to stay empty (no initial token,
        // and no transition that is kept marks or reads them).
        dead,
        // A place p (no initial token) agglomerated: p weighs
        // max_j y . outputs[j] / weight. Post-agglomeration: every
        // transition that put `weight` tokens on p was merged with each
        // output, which took `weight` tokens from p alone and put
        // `outputs[j]`. Pre-agglomeration: the one transition that put
        // `weight` tokens on p, and nowhere else, was merged with each
        // output; its pre is the one list `outputs[0]`.
        agglomerated
    } kind = dead;
    std::vector<arcs_t> columns;     // dead
    std::vector<unsigned> empty_places; // dead
    unsigned place = 0;              // agglomerated
    std::int64_t weight = 0;         // agglomerated
    std::vector<arcs_t> outputs;     // agglomerated
};

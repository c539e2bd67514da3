// A transition of the net model in place/transition form: the tokens it
// needs and takes from each place (`pre`) and the tokens it puts (`post`).
// The net model's guard `p >= g` and constant c on p become
// pre(p) = max(g, -c) and post(p) = pre(p) + c: the transition is enabled
// exactly when every place holds pre(p), and adds post(p) - pre(p).
//
// Invariant: both lists ascend by place, name each place once and hold
// positive weights only.
#pragma once

#include "petri/petri_net.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

typedef std::vector<std::pair<unsigned, std::int64_t>> arcs_t;

struct pt_arcs_t {
    arcs_t pre;
    arcs_t post;
};

// The largest weight a reduced net may carry: guards of the net model
// count in 32 bits.
constexpr std::int64_t max_arc_weight = 0xffffffffLL;

// The arcs of a transition without origins; nothing when it has origins
// or a weight above max_arc_weight.
std::optional<pt_arcs_t> transition_arcs(const petri_transition_t& t);

// The change of the marking, post - pre: ascending, no zero entry.
arcs_t arcs_change(const pt_arcs_t& a);

// a + b, both ascending.
arcs_t arcs_sum(const arcs_t& a, const arcs_t& b);

// The weight of `place` in `a`, 0 when it is not there.
std::int64_t arcs_weight(const arcs_t& a, unsigned place);

// `a` without `place`.
arcs_t arcs_without(const arcs_t& a, unsigned place);

// The net model's transition with these arcs: a guard `p >= pre(p)` per
// input place and a constant post(p) - pre(p) where it is not 0.
petri_transition_t transition_of_arcs(const pt_arcs_t& a);

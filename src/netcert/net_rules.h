// The rules of a .spec net on markings, read from the net as its file
// states it and never from its translation into a thread transition system:
// a rule fires from a marking when its guards hold and every place with a
// negative constant -c has c tokens; it adds its constants, then moves all
// tokens of each origin into the place it is an origin of.
//
// rule_form_t states the same as an affine map: a rule fires from m exactly
// when m >= need on the places it touches, and leads to
//   next[p] = (dest[p] == p ? m[p] + constant[p] : 0)
//             + sum of m[y] + constant[y] over the origins y with dest[y] == p
// on the places it touches (the others keep their tokens). Every touched
// place counts in exactly one such sum (its own, or its destination's), which
// makes the markings from which a rule covers a given marking a product of
// independent choices, one per destination (rule_predecessors).
//
// Invariant of rule_form_t: `places` is ascending by place without repeats,
// and every `dest` is itself a touched place.
#pragma once

#include "spec/spec_net.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

typedef std::vector<std::uint64_t> marking_t; // tokens per place

// The marking after `rule` fires in `m`, or nothing when it cannot fire.
std::optional<marking_t> fire_rule(const petri_transition_t& rule, const marking_t& m);

struct rule_place_t {
    unsigned place = 0;
    std::uint64_t need = 0;    // tokens the rule needs here: its guard, or a decrement's tokens
    std::int64_t constant = 0; // added before the transfers
    unsigned dest = 0;         // where its tokens are after the rule (the place itself: they stay)
};

struct rule_form_t {
    std::vector<rule_place_t> places; // the touched places, ascending
};

rule_form_t rule_form(const petri_transition_t& rule);

// Replaces `out` by the minimal markings from which the rule fires and
// leads to a marking that covers `covered`. False, with `out` unspecified,
// when there are more than `limit` of them.
bool rule_predecessors(const rule_form_t& form, const marking_t& covered, std::vector<marking_t>& out,
                       std::size_t limit);

// a <= b place by place.
bool marking_below(const marking_t& a, const marking_t& b);

// The least marking of a cone (its atoms as token counts).
marking_t cone_marking(std::size_t places, const petri_cone_t& cone);

// Whether `m` lies below some initial marking: every place that init fixes
// exactly holds at most its value (the others may start with any number).
bool below_some_initial(const petri_net_t& net, const marking_t& m);

// Per place: whether every initial marking holds exactly `count` tokens
// there (init gives "= count"); the other places may start with any number.
struct exact_init_t {
    std::vector<char> exact;
    std::vector<std::uint64_t> count;
};
exact_init_t exact_init(const petri_net_t& net);

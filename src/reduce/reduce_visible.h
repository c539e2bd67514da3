// What the questions asked of a net see: the places their formulas read (a
// bound question its places, OneSafe every place) and the transitions
// whose enabledness they ask (QuasiLiveness every transition). The
// reductions keep everything these sets can tell apart (reduce.h).
//
// Invariant: every index is in range of the net it is about.
#pragma once

#include <vector>

struct reduce_visible_t {
    std::vector<unsigned> places;      // any order, repeats allowed
    std::vector<unsigned> transitions; // any order, repeats allowed
};

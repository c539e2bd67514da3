// A counterexample of a .spec net in the net's own terms: the markings of a
// run and the rules between them, by the line each rule starts on in the
// .spec file, ending in a marking that covers a target cone.
//
// Format, one item per line ("#" starts a comment):
//   kestrel net witness 1
//   verdict unsafe
//   marking p=3 q=1        the initial marking (places with no token left out;
//                          counts below 2^32)
//   rule <line>            a rule of the net, by its line
//   marking ...            the marking it leads to
//   ...                    (rule and marking alternate)
//   cone <line>            the target cone the last marking covers
//   end
//
// Invariant: `markings` has one entry more than `rules`; a marking names no
// place twice and has no zero count.
#pragma once

#include "spec/stop_poll.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

typedef std::vector<std::pair<std::string, std::uint64_t>> net_marking_text_t; // place name, tokens

struct net_witness_t {
    std::vector<net_marking_text_t> markings;
    std::vector<unsigned> rules; // line of the rule from markings[i] to markings[i + 1]
    unsigned cone = 0;           // line of the covered cone
};

// The first line of the format.
extern const char* const net_witness_magic;

// Both throw work_stopped_t once `stop` holds (asked every 4096 lines).
void write_net_witness(std::ostream& out, const net_witness_t& w, const stop_fn_t& stop = {});
// Throws std::runtime_error naming the witness line for anything that does
// not follow the format.
net_witness_t read_net_witness(std::istream& in, const stop_fn_t& stop = {});

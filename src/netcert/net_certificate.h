// A certificate that a .spec net's target is not coverable, stated over the
// net's places alone: a basis of markings and groups of markings that
// stages of a linear argument rule out.
//
// Format, one item per line ("#" starts a comment):
//   kestrel net certificate 1
//   verdict safe
//   basis <n>
//   marking p=3 q=1          n times (places with no token left out; a
//                            "marking" alone is the empty marking)
//   ruled <k> <m>            optional, repeated: k stages, then m markings
//   unmarked p q             a stage: places that no run to a ruled
//                            marking ever marks (none listed: no place)
//   weights p:2 q:1          a stage: weights of places (the others weigh 0)
//   marking ...              m times: the markings the group rules out
//   end
//
// What it claims (net_certificate_check.h checks it): let U be the markings
// above a basis marking or a ruled one. Every target cone lies in U; no
// initial marking lies above a basis marking; whenever a rule leads from a
// marking m to one above a basis marking, m is in U; and each ruled marking
// is covered by no run from an initial marking, as its group's stages show
// (net_stages.h). Then no run from an initial marking reaches U: the last
// marking of such a run in U would lie above a basis marking (a ruled one is
// never covered), and so would every marking before it, the first
// included. A certificate of the linear argument alone has an empty basis
// and one group whose markings are the least markings of the cones.
//
// Invariant: a marking or a stage names no place twice and lists no zero
// count or weight.
#pragma once

#include "spec/stop_poll.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

typedef std::vector<std::pair<std::string, std::uint64_t>> place_counts_t; // place name, tokens or weight

struct net_stage_text_t {
    bool weights = false;
    std::vector<std::string> unmarked; // unmarked stage
    place_counts_t weighed;            // weights stage
};

struct net_ruled_text_t {
    std::vector<net_stage_text_t> stages;
    std::vector<place_counts_t> markings;
};

struct net_certificate_t {
    std::vector<place_counts_t> basis;
    std::vector<net_ruled_text_t> ruled;
};

// The first line of the format.
extern const char* const net_certificate_magic;

void write_net_certificate(std::ostream& out, const net_certificate_t& c, const stop_fn_t& stop = {});
// Throws std::runtime_error naming the certificate's line for anything that
// does not follow the format.
net_certificate_t read_net_certificate(std::istream& in, const stop_fn_t& stop = {});

// The markings of a certificate, ruled ones included.
std::size_t net_certificate_size(const net_certificate_t& c);

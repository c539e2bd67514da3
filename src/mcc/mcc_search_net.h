// A coverability question of the contest as a net for kestrel's own engines:
// the contest's net with the question's target as its cones, transitions
// and cones numbered by line (the i-th on line i + 1), so that evidence
// that names rules and cones by line maps back to the contest's transitions
// and cones. The search stage builds it to ask the engines, and
// kestrel-check builds it again from the question to check a certificate,
// never reading the prover's copy.
//
// Invariant: the built net has the contest net's places, initial marking
// and transitions in order (transition i on line mcc_search_line(i)); its
// cones hold on the same markings as the target, cone j on line
// mcc_search_line(j).
#pragma once

#include "mcc/mcc_cone.h"
#include "petri/petri_net.h"

#include <cstddef>
#include <optional>

inline unsigned mcc_search_line(std::size_t index) { return static_cast<unsigned>(index + 1); }

// The index of what line `line` names among `count` items; none when no
// item lies on that line.
std::optional<std::size_t> mcc_search_index(unsigned line, std::size_t count);

// None when the target has no cones of the net model (a sum atom over
// several places, a count past 2^32 - 1): the engines cannot be asked then.
std::optional<petri_net_t> mcc_search_net(const petri_net_t& net, const mcc_cone_set_t& target);

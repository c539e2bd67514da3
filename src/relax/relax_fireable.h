// Forward fireability in the net: starting from the initially marked
// places, a column becomes fireable once all its input places are marked,
// and then marks the places it puts tokens on. Places never marked this way
// are never marked by any run that only uses the given columns: the set of
// them is an unmarked stage of a certificate (relax_certificate.h).
#pragma once

#include "relax/relax_net.h"

#include <vector>

// The places not marked from the initial marking by the allowed columns,
// ascending.
std::vector<unsigned> unmarkable_places(const relax_net_t& net, const std::vector<char>& allowed);

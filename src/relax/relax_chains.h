// Chains of pass-through shared states, contracted for the solver.
//
// A shared state that exactly one move enters and exactly one move leaves,
// with no horizontal move in it, neither the initial one nor one that
// targets are asked on (`target_shared` of the system), is only ever
// passed through: once the shared token is there, the next move is forced.
// A translated net rule is such a chain, one shared state per token moved.
// A marking that covers a target outside the chains holds the shared token
// outside them, so every chain it used was fired whole: the marking
// equation has the same solutions when each chain is one column (the sum of
// its moves' effects) and its inner shared states are no rows at all. The
// solver's programs are posed over this contracted net, which for a
// translated net is as small as the net itself.
//
// What the solver proposes over the contracted net (weights of its places)
// is extended back to the whole net before it is checked: the inner shared
// states of a chain get weights under which no step of the chain increases
// the weighted sum when the chain as a whole does not, so the exact check
// (relax_certificate.h) of the extended weights is the check of the
// proposal, on the net itself.
//
// Invariant: `reduced` has the places of the net that no chain passes
// through, in the same order; every column of `reduced` stands for the
// columns of the net in `members` (a chain's moves in firing order, or one
// column), and its effect is the sum of theirs with the inner shared
// places left out (they cancel).
#pragma once

#include "relax/relax_net.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

typedef std::vector<std::pair<unsigned, std::int64_t>> relax_weights_t; // place, weight; ascending by place

struct relax_chains_t {
    relax_net_t reduced;
    std::vector<int> reduced_place;            // per place of the net: its place in `reduced`, or -1 (inner)
    std::vector<unsigned> net_place;           // per place of `reduced`: its place in the net
    std::vector<std::vector<unsigned>> members; // per column of `reduced`: the net's columns, in order
    unsigned inner = 0;                        // inner shared states (0: nothing contracted)
};

// The contraction of `net`; with `contract` false, the identity (every
// column stands for itself). Throws relax_stopped_t once `stop` holds
// (asked every 16384 columns).
relax_chains_t contract_chains(const relax_net_t& net, bool contract = true, const lp_stop_t& stop = {});

// Whether a target on this shared state of the net can be asked of the
// contracted programs (its shared state is not inside a chain).
bool reduced_holds_shared(const relax_chains_t& chains, const relax_net_t& net, unsigned shared);

// Per column of `reduced`: allowed when every column it stands for is.
std::vector<char> reduced_allowed(const relax_chains_t& chains, const std::vector<char>& allowed);

// A vector over the net's places restricted to the places of `reduced`.
std::vector<std::int64_t> reduced_vector(const relax_chains_t& chains, const std::vector<std::int64_t>& v);

// Weights over the places of `reduced` (positive, ascending) as weights over
// the net's places, with every inner shared state weighed so that, on the
// allowed columns, no step of a chain increases the weighted sum unless the
// whole chain does. `decrease_first` puts a chain's decrease on its first
// step (so that dropping the step that decreases it drops the whole chain,
// for the refinement); otherwise on its last step (the largest inner
// weights). When an inner weight would be negative, every shared state's
// weight is raised by the same amount (the one shared token makes that
// change no weighed difference). Nothing when a weight leaves 64 bits.
std::optional<relax_weights_t> extend_weights(const relax_chains_t& chains, const relax_net_t& net,
                                              const relax_weights_t& weights, const std::vector<char>& allowed,
                                              bool decrease_first);

// The transitions enabled in a working marking, kept up to date as the
// marking changes: after a firing (or a move to a similar marking) only the
// transitions that read a changed place are checked again.
//
// Invariant: bit t of `bits` is set exactly when t is in `list`, at index
// at[t] (at[t] is not_listed otherwise); after a refresh, the set is the
// transitions enabled in the marking it was given; stamp[t] <= round.
#pragma once

#include "explore/explore_net.h"

#include <cstdint>
#include <span>
#include <vector>

struct enabled_set_t {
    static constexpr std::uint32_t not_listed = ~std::uint32_t(0);

    std::vector<std::uint64_t> bits; // ascending iteration
    std::vector<unsigned> list;      // in no particular order: for drawing one
    std::vector<std::uint32_t> at;
    std::vector<std::uint32_t> stamp; // the round in which t was last checked
    std::uint32_t round = 0;

    std::uint64_t ctr_full = 0;    // refreshes that checked every transition
    std::uint64_t ctr_partial = 0; // refreshes that checked the readers of changed places
    std::uint64_t ctr_checks = 0;  // transitions checked

    explicit enabled_set_t(const explore_net_t& net);

    bool has(unsigned t) const { return (bits[t >> 6] >> (t & 63)) & 1; }
    std::size_t size() const { return list.size(); }

    // Every transition checked against m.
    void refresh_all(const explore_net_t& net, const tokens_t* m);
    // The readers of the changed places checked against m, which differs
    // from the marking of the last refresh at most in those places (or every
    // transition, when that is less work).
    void refresh(const explore_net_t& net, const tokens_t* m, std::span<const unsigned> changed);

    // The enabled transitions in ascending order, into out.
    void ascending(std::vector<unsigned>& out) const;

private:
    void put(unsigned t, bool enabled);
};

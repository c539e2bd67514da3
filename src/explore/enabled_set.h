// The transitions enabled in a working marking, kept up to date as the
// marking changes: when place p goes from a to b, only the transitions that
// need more than min(a, b) and at most max(a, b) tokens there are concerned
// (explore_net_t lists each place's readers by that need). Those that need
// more than b are disabled outright (found among the enabled transitions
// when those are fewer); those that need at most b are checked against the
// whole marking, the others keep their state.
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
    std::uint64_t ctr_partial = 0; // refreshes that looked at the changed places' readers
    std::uint64_t ctr_checks = 0;  // transitions checked against a whole marking

    explicit enabled_set_t(const explore_net_t& net);

    bool has(unsigned t) const { return (bits[t >> 6] >> (t & 63)) & 1; }
    std::size_t size() const { return list.size(); }

    // Every transition checked against m.
    void refresh_all(const explore_net_t& net, const tokens_t* m);
    // m differs from the marking of the last refresh at most in `places`
    // (distinct), where it held `before` (one count per place listed).
    void refresh(const explore_net_t& net, const tokens_t* m, std::span<const unsigned> places,
                 const tokens_t* before);

    // The enabled transitions in ascending order, into out.
    void ascending(std::vector<unsigned>& out) const;

private:
    void put(unsigned t, bool enabled);
    void next_round();
    void disable_needing(const explore_net_t& net, unsigned p, tokens_t now);
};

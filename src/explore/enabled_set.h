// The transitions enabled in a working marking, kept up to date as the
// marking changes, with work in the transitions a change can concern:
// every disabled transition watches one place where it lacks tokens (its
// blocker). When a place gains tokens, only the transitions that watch it
// and now have what they need there are checked again (each is enabled, or
// watches another place it lacks); when a place loses tokens, the enabled
// transitions that need more than it keeps are disabled and watch it (found
// among its readers by need, or among the enabled transitions when those
// are fewer).
//
// Invariant: bit t of `bits` is set exactly when t is in `list`, at index
// at[t] (not_listed otherwise); after a refresh, the set is the
// transitions enabled in the marking it was given; every disabled t is in
// watch[blocker[t]] at index watch_at[t], needs blocker_need[t] tokens
// there, and that place holds fewer; no enabled transition is watched.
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
    std::vector<unsigned> blocker;
    std::vector<tokens_t> blocker_need;
    std::vector<std::uint32_t> watch_at;
    std::vector<std::vector<unsigned>> watch; // per place

    std::uint64_t ctr_full = 0;    // refreshes that checked every transition
    std::uint64_t ctr_partial = 0; // refreshes from the changed places
    std::uint64_t ctr_checks = 0;  // transitions checked against a marking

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
    void check(const explore_net_t& net, unsigned t, const tokens_t* m);
    void attach(unsigned t, unsigned p, tokens_t need);
    void detach(unsigned t);
    void enable(unsigned t);
    void disable(unsigned t);
    void gained(const explore_net_t& net, const tokens_t* m, unsigned p);
    void lost(const explore_net_t& net, const tokens_t* m, unsigned p, tokens_t was);
};

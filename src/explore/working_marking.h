// The marking an exploration is expanding, held twice in step: its counts
// and its packed form in the store's layout (with the listed places' indices
// and its hash). A successor is packed by patching the touched places only,
// and taken back the same way; moving on to the next stored marking reads
// only the words that differ.
//
// Invariant (between two calls): `words` is pack_marking of `counts` in the
// layout last given, `list` the indices it lists, `hash` is
// marking_hash(counts) and `ones` the number of 1-bit places holding a token.
#pragma once

#include "explore/explore_net.h"
#include "explore/marking_layout.h"

#include <cstdint>
#include <vector>

struct working_marking_t {
    std::vector<tokens_t> counts;
    std::vector<packed_word_t> words;
    std::vector<std::uint32_t> list;
    std::uint64_t hash = 0;
    std::uint32_t ones = 0;

    // A successor's: its 1-bit places with a token, and where its list (in
    // `next_list`) starts to differ from `list` (no_change: it does not).
    std::uint32_t next_ones = 0;
    std::uint32_t next_from = no_change;
    std::vector<std::uint32_t> next_list;
    static constexpr std::uint32_t no_change = ~std::uint32_t(0);

    explicit working_marking_t(std::vector<tokens_t> m) : counts(std::move(m)) {}

    // Packs the counts afresh in l.
    void reset(const marking_layout_t& l);

    // To the marking stored at `bytes` in l: the places whose counts
    // changed, and their counts before, into changed and before.
    void move_to(const marking_layout_t& l, const std::uint8_t* bytes, std::vector<unsigned>& changed,
                 std::vector<tokens_t>& before);

    // With counts holding the successor by t (the touched places held
    // `saved` before): whether it fits l (counts within their fields, 1-bit
    // places at most 1, the list within its slots); sets next_ones.
    bool fits(const marking_layout_t& l, const explore_net_t& net, unsigned t, const tokens_t* saved);
    // Requires fits: packs the successor into words; its hash.
    std::uint64_t pack_successor(const marking_layout_t& l, const explore_net_t& net, unsigned t,
                                 const tokens_t* saved);
    // Once counts are back (unfire): words back to the marking.
    void unpack_successor(const marking_layout_t& l, const explore_net_t& net, unsigned t);

private:
    std::vector<std::uint32_t> read_;
    void move_list(const marking_layout_t& l, std::vector<unsigned>& changed, std::vector<tokens_t>& before);
    void set(unsigned p, tokens_t v, std::vector<unsigned>& changed, std::vector<tokens_t>& before);
};

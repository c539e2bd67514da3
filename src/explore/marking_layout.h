// How a marking is packed into 64-bit words: every place a field of its own
// width (1, 2, 4, ..., 64 bits, chosen from the counts seen so far), the
// widest first, so that every field lies inside one word. A net whose places
// hold 0 or 1 token costs one bit per place. The store keeps a marking's
// first `bytes` bytes (the rest of its last word is zero).
//
// Invariant: width[p] is a power of two from 1 to 64; the fields of places
// in layout order are consecutive from bit 0, widest first, so that field p
// is bits [shift[p], shift[p] + width[p]) of word word[p]; word_places lists
// the places of word k at [word_begin[k], word_begin[k + 1]); bytes is the
// number of bytes the fields cover, words the number of words.
#pragma once

#include "explore/explore_net.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

static_assert(std::endian::native == std::endian::little, "packed markings assume a little-endian machine");

typedef std::uint64_t packed_word_t;

struct marking_layout_t {
    std::vector<std::uint8_t> width; // per place, bits
    std::vector<std::uint32_t> word;
    std::vector<std::uint8_t> shift;
    std::vector<std::uint32_t> word_begin;
    std::vector<unsigned> word_places;
    std::uint32_t words = 0;
    std::uint32_t bytes = 0;
};

// The layout with these widths (one per place, each a power of two to 64).
marking_layout_t make_layout(const std::vector<std::uint8_t>& widths);

// The narrowest width that holds v.
std::uint8_t width_for(tokens_t v);

inline tokens_t field_max(std::uint8_t width) { return width >= 64 ? ~tokens_t(0) : (tokens_t(1) << width) - 1; }

inline tokens_t read_field(const marking_layout_t& l, const packed_word_t* w, unsigned p)
{
    return (w[l.word[p]] >> l.shift[p]) & field_max(l.width[p]);
}

// Requires v <= field_max(l.width[p]).
inline void write_field(const marking_layout_t& l, packed_word_t* w, unsigned p, tokens_t v)
{
    const packed_word_t mask = field_max(l.width[p]) << l.shift[p];
    packed_word_t& x = w[l.word[p]];
    x = (x & ~mask) | (v << l.shift[p]);
}

// Word k of a marking stored as its first l.bytes bytes.
inline packed_word_t stored_word(const marking_layout_t& l, const std::uint8_t* bytes, std::uint32_t k)
{
    packed_word_t x = 0;
    const std::uint32_t at = k * 8;
    std::memcpy(&x, bytes + at, l.bytes - at >= 8 ? 8 : l.bytes - at);
    return x;
}

// Requires every count to fit its field.
void pack_marking(const marking_layout_t& l, const tokens_t* m, packed_word_t* w);
void unpack_marking(const marking_layout_t& l, const packed_word_t* w, tokens_t* m);
void load_marking(const marking_layout_t& l, const std::uint8_t* bytes, packed_word_t* w);


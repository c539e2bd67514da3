// How a marking is packed into 64-bit words. Every place has a width (1, 2,
// 4, ..., 64 bits, chosen from the counts seen so far). A dense layout gives
// every place a field of its width, the widest first, so that every field
// lies inside one word: a net whose places hold 0 or 1 token costs one bit
// per place. A listed layout gives fields to the places wider than 1 bit
// only, and lists the 1-bit places that hold a token by their index among
// the 1-bit places, ascending, in `slots` slots of slot_bits bits after the
// fields (the unused ones hold the sentinel): a marking that marks 10 of
// 5,000 such places costs 10 slots of 13 bits. The store keeps a marking's
// first `bytes` bytes (the rest of its last word is zero).
//
// Invariant: width[p] is a power of two from 1 to 64; the fields of the
// placed places (all, or those wider than 1 bit when slots > 0) are
// consecutive from bit 0, widest first, so that field p is bits
// [shift[p], shift[p] + width[p]) of word word[p]; word_places lists the
// placed places of word k at [word_begin[k], word_begin[k + 1]); when
// slots > 0, `listed` holds the places of width 1 ascending, list_index[p]
// is p's index there (unlisted for the others), sentinel = 2^slot_bits - 1
// exceeds every index, and slot i is bits [list_bit + i * slot_bits, ...);
// bytes is the number of bytes fields and slots cover, words the words.
#pragma once

#include "explore/explore_net.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

static_assert(std::endian::native == std::endian::little, "packed markings assume a little-endian machine");

typedef std::uint64_t packed_word_t;

struct marking_layout_t {
    static constexpr std::uint32_t unlisted = ~std::uint32_t(0);

    std::vector<std::uint8_t> width; // per place, bits
    std::vector<std::uint32_t> word;
    std::vector<std::uint8_t> shift;
    std::vector<std::uint32_t> word_begin;
    std::vector<unsigned> word_places;

    std::vector<unsigned> listed;
    std::vector<std::uint32_t> list_index;
    std::uint32_t slots = 0;
    std::uint32_t slot_bits = 0;
    std::uint32_t sentinel = 0;
    std::uint64_t list_bit = 0;

    std::uint32_t words = 0;
    std::uint32_t bytes = 0;

    bool is_listed(unsigned p) const { return list_index[p] != unlisted; }
};

// The layout with these widths (one per place, each a power of two to 64)
// and, when slots > 0, the 1-bit places listed in that many slots.
marking_layout_t make_layout(const std::vector<std::uint8_t>& widths, std::uint32_t slots);

// The narrowest width that holds v.
std::uint8_t width_for(tokens_t v);

inline tokens_t field_max(std::uint32_t width) { return width >= 64 ? ~tokens_t(0) : (tokens_t(1) << width) - 1; }

// A placed (not listed) place's field.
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

inline std::uint32_t read_slot(const marking_layout_t& l, const packed_word_t* w, std::uint32_t i)
{
    const std::uint64_t bit = l.list_bit + std::uint64_t(i) * l.slot_bits;
    const std::uint32_t k = static_cast<std::uint32_t>(bit / 64), off = bit % 64;
    packed_word_t x = w[k] >> off;
    if (off + l.slot_bits > 64)
        x |= w[k + 1] << (64 - off);
    return static_cast<std::uint32_t>(x & field_max(l.slot_bits));
}

inline void write_slot(const marking_layout_t& l, packed_word_t* w, std::uint32_t i, std::uint32_t v)
{
    const std::uint64_t bit = l.list_bit + std::uint64_t(i) * l.slot_bits;
    const std::uint32_t k = static_cast<std::uint32_t>(bit / 64), off = bit % 64;
    const packed_word_t mask = field_max(l.slot_bits);
    w[k] = (w[k] & ~(mask << off)) | (packed_word_t(v) << off);
    if (off + l.slot_bits > 64)
        w[k + 1] = (w[k + 1] & ~(mask >> (64 - off))) | (packed_word_t(v) >> (64 - off));
}

// Slots [from, to) of w hold list[from..] and then the sentinel.
inline void write_list(const marking_layout_t& l, packed_word_t* w, const std::vector<std::uint32_t>& list,
                       std::uint32_t from, std::uint32_t to)
{
    for (std::uint32_t i = from; i < to; ++i)
        write_slot(l, w, i, i < list.size() ? list[i] : l.sentinel);
}

// The indices listed in w, into out.
void read_list(const marking_layout_t& l, const packed_word_t* w, std::vector<std::uint32_t>& out);

// Word k of a marking stored as its first l.bytes bytes.
inline packed_word_t stored_word(const marking_layout_t& l, const std::uint8_t* bytes, std::uint32_t k)
{
    packed_word_t x = 0;
    const std::uint32_t at = k * 8;
    std::memcpy(&x, bytes + at, l.bytes - at >= 8 ? 8 : l.bytes - at);
    return x;
}

// A place that holds tokens, and how many.
struct place_count_t {
    unsigned place = 0;
    tokens_t count = 0;
};

// The places of w that hold tokens (each once, in no particular order):
// the work is in the words, the listed places and the marked ones, not in
// the places of an empty word.
void marked_places(const marking_layout_t& l, const packed_word_t* w, std::vector<place_count_t>& out);
// Packs the marking whose marked places these are (each once, every count
// fitting l); `indices` is room for the listed ones.
void pack_marked(const marking_layout_t& l, const std::vector<place_count_t>& marked, packed_word_t* w,
                 std::vector<std::uint32_t>& indices);

// Requires every count to fit: placed ones their field, listed ones 0 or
// 1, and at most `slots` listed places marked.
void pack_marking(const marking_layout_t& l, const tokens_t* m, packed_word_t* w);
void unpack_marking(const marking_layout_t& l, const packed_word_t* w, tokens_t* m);
void load_marking(const marking_layout_t& l, const std::uint8_t* bytes, packed_word_t* w);

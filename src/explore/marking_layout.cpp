/*
 * Lays out the bits of a packed marking and converts between packed words and counts per place.
 * make_layout gives fields to the placed places through place_fields, then puts the list slots
 * behind them; the packing, unpacking and listing functions follow that layout. Both packers write
 * equal markings as equal words, since fields are fixed and listed indices ascend before the
 * sentinels, which lets the store compare records bytewise.
 */
#include "explore/marking_layout.h"

#include <algorithm>
#include <cassert>
#include <numeric>

// Rounds the bit count up to a power of two: 5 needs 3 bits and gets 4. 0 still gets 1 bit, as
// bit_width(0) is 0.
std::uint8_t width_for(tokens_t v)
{
    const unsigned bits = v == 0 ? 1 : static_cast<unsigned>(std::bit_width(v));
    return static_cast<std::uint8_t>(std::bit_ceil(bits));
}

namespace {

// Fields for the places in `placed`, widest first from bit 0; the number of
// bits they take.
std::uint64_t place_fields(marking_layout_t& l, std::vector<unsigned> placed)
{
    // Widths 1, 4, 1 put place 1 at bits 0 to 3, place 0 at bit 4 and place 2 at bit 5: 6 bits in
    // all.
    std::stable_sort(placed.begin(), placed.end(), [&](unsigned a, unsigned b) { return l.width[a] > l.width[b]; });
    std::uint64_t bit = 0;
    for (const unsigned p : placed) {
        assert(std::has_single_bit(unsigned(l.width[p])) && l.width[p] <= 64);
        assert(bit % l.width[p] == 0); // widest first: the field stays inside its word
        l.word[p] = static_cast<std::uint32_t>(bit / 64);
        l.shift[p] = static_cast<std::uint8_t>(bit % 64);
        bit += l.width[p];
    }
    const std::uint32_t words = static_cast<std::uint32_t>((bit + 63) / 64);
    // A counting sort by word: counts go one entry late, the running sum turns them into range
    // starts, and `at` then walks each range as its places are filled in. With no placed places,
    // word_begin is the single entry 0 and loops over words do nothing.
    l.word_begin.assign(words + 1, 0);
    for (const unsigned p : placed)
        ++l.word_begin[l.word[p] + 1];
    for (std::uint32_t k = 0; k < words; ++k)
        l.word_begin[k + 1] += l.word_begin[k];
    l.word_places.assign(placed.size(), 0);
    std::vector<std::uint32_t> at(l.word_begin.begin(), l.word_begin.begin() + words);
    for (const unsigned p : placed)
        l.word_places[at[l.word[p]]++] = p;
    return bit;
}

} // namespace

marking_layout_t make_layout(const std::vector<std::uint8_t>& widths, std::uint32_t slots)
{
    marking_layout_t l;
    const unsigned n = static_cast<unsigned>(widths.size());
    l.width = widths;
    l.word.assign(n, 0);
    l.shift.assign(n, 0);
    l.list_index.assign(n, marking_layout_t::unlisted);
    std::vector<unsigned> placed;
    for (unsigned p = 0; p < n; ++p) {
        if (slots > 0 && widths[p] == 1) {
            l.list_index[p] = static_cast<std::uint32_t>(l.listed.size());
            l.listed.push_back(p);
        } else {
            placed.push_back(p);
        }
    }
    std::uint64_t bits = place_fields(l, placed);
    if (!l.listed.empty()) {
        l.slots = slots;
        // bit_width of the size, not of the last index, leaves a value free for the sentinel: 8
        // listed places have indices 0 to 7, and take 4 bits with sentinel 15.
        l.slot_bits = static_cast<std::uint32_t>(std::bit_width(l.listed.size()));
        l.sentinel = static_cast<std::uint32_t>(field_max(l.slot_bits));
        l.list_bit = bits;
        bits += std::uint64_t(l.slots) * l.slot_bits;
    }
    l.words = static_cast<std::uint32_t>((bits + 63) / 64);
    l.bytes = static_cast<std::uint32_t>((bits + 7) / 8);
    return l;
}

void read_list(const marking_layout_t& l, const packed_word_t* w, std::vector<std::uint32_t>& out)
{
    out.clear();
    for (std::uint32_t i = 0; i < l.slots; ++i) {
        const std::uint32_t x = read_slot(l, w, i);
        if (x == l.sentinel)
            break;
        out.push_back(x);
    }
}

void pack_marking(const marking_layout_t& l, const tokens_t* m, packed_word_t* w)
{
    std::fill(w, w + l.words, packed_word_t(0));
    for (const unsigned p : l.word_places) {
        assert(m[p] <= field_max(l.width[p]));
        w[l.word[p]] |= m[p] << l.shift[p];
    }
    std::uint32_t n = 0;
    // `listed` ascends, so the indices come out ascending with no sort.
    for (const unsigned p : l.listed)
        if (m[p] != 0) {
            assert(m[p] == 1 && n < l.slots);
            write_slot(l, w, n++, l.list_index[p]);
        }
    for (; n < l.slots; ++n)
        write_slot(l, w, n, l.sentinel);
}

void unpack_marking(const marking_layout_t& l, const packed_word_t* w, tokens_t* m)
{
    for (const unsigned p : l.word_places)
        m[p] = read_field(l, w, p);
    // The list names marked places only, so the listed places must be cleared first; m may hold an
    // earlier marking.
    for (const unsigned p : l.listed)
        m[p] = 0;
    for (std::uint32_t i = 0; i < l.slots; ++i) {
        const std::uint32_t x = read_slot(l, w, i);
        if (x == l.sentinel)
            break;
        m[l.listed[x]] = 1;
    }
}

void load_marking(const marking_layout_t& l, const std::uint8_t* bytes, packed_word_t* w)
{
    for (std::uint32_t k = 0; k < l.words; ++k)
        w[k] = stored_word(l, bytes, k);
}

void marked_places(const marking_layout_t& l, const packed_word_t* w, std::vector<place_count_t>& out)
{
    out.clear();
    for (std::uint32_t k = 0; k + 1 < l.word_begin.size(); ++k) {
        // An empty word skips all its places, up to 64 of them, in one test.
        if (w[k] == 0)
            continue;
        for (std::uint32_t i = l.word_begin[k]; i < l.word_begin[k + 1]; ++i) {
            const unsigned p = l.word_places[i];
            if (const tokens_t v = read_field(l, w, p))
                out.push_back({p, v});
        }
    }
    for (std::uint32_t i = 0; i < l.slots; ++i) {
        const std::uint32_t x = read_slot(l, w, i);
        if (x == l.sentinel)
            break;
        out.push_back({l.listed[x], 1});
    }
}

void pack_marked(const marking_layout_t& l, const std::vector<place_count_t>& marked, packed_word_t* w,
                 std::vector<std::uint32_t>& indices)
{
    std::fill(w, w + l.words, packed_word_t(0));
    indices.clear();
    for (const place_count_t& e : marked) {
        if (l.is_listed(e.place)) {
            assert(e.count == 1);
            indices.push_back(l.list_index[e.place]);
        } else {
            assert(e.count <= field_max(l.width[e.place]));
            w[l.word[e.place]] |= e.count << l.shift[e.place];
        }
    }
    assert(indices.size() <= l.slots);
    // The marked places come in no set order; sorting gives the same slots pack_marking would
    // write.
    std::sort(indices.begin(), indices.end());
    write_list(l, w, indices, 0, l.slots);
}

#include "explore/marking_layout.h"

#include <algorithm>
#include <cassert>
#include <numeric>

std::uint8_t width_for(tokens_t v)
{
    const unsigned bits = v == 0 ? 1 : static_cast<unsigned>(std::bit_width(v));
    return static_cast<std::uint8_t>(std::bit_ceil(bits));
}

marking_layout_t make_layout(const std::vector<std::uint8_t>& widths)
{
    marking_layout_t l;
    const unsigned n = static_cast<unsigned>(widths.size());
    l.width = widths;
    l.word.assign(n, 0);
    l.shift.assign(n, 0);
    std::vector<unsigned> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](unsigned a, unsigned b) { return widths[a] > widths[b]; });
    std::uint64_t bit = 0;
    for (const unsigned p : order) {
        assert(std::has_single_bit(unsigned(widths[p])) && widths[p] <= 64);
        assert(bit % widths[p] == 0); // widest first: the field stays inside its word
        l.word[p] = static_cast<std::uint32_t>(bit / 64);
        l.shift[p] = static_cast<std::uint8_t>(bit % 64);
        bit += widths[p];
    }
    l.words = static_cast<std::uint32_t>((bit + 63) / 64);
    l.bytes = static_cast<std::uint32_t>((bit + 7) / 8);
    l.word_begin.assign(l.words + 1, 0);
    for (unsigned p = 0; p < n; ++p)
        ++l.word_begin[l.word[p] + 1];
    for (std::uint32_t k = 0; k < l.words; ++k)
        l.word_begin[k + 1] += l.word_begin[k];
    l.word_places.assign(n, 0);
    std::vector<std::uint32_t> at(l.word_begin.begin(), l.word_begin.begin() + l.words);
    for (const unsigned p : order)
        l.word_places[at[l.word[p]]++] = p;
    return l;
}

void pack_marking(const marking_layout_t& l, const tokens_t* m, packed_word_t* w)
{
    std::fill(w, w + l.words, packed_word_t(0));
    for (unsigned p = 0; p < l.width.size(); ++p) {
        assert(m[p] <= field_max(l.width[p]));
        w[l.word[p]] |= m[p] << l.shift[p];
    }
}

void unpack_marking(const marking_layout_t& l, const packed_word_t* w, tokens_t* m)
{
    for (unsigned p = 0; p < l.width.size(); ++p)
        m[p] = read_field(l, w, p);
}

void load_marking(const marking_layout_t& l, const std::uint8_t* bytes, packed_word_t* w)
{
    for (std::uint32_t k = 0; k < l.words; ++k)
        w[k] = stored_word(l, bytes, k);
}

/*
 * Keeps one marking as counts and as packed words, and patches either form from the other instead
 * of rebuilding it. `reset` derives the packed form, list, hash and `ones` from the counts, and
 * has to run before the other calls and again for a new layout. `move_to` goes from stored bytes
 * to counts. For a firing already made in `counts`, `fits` comes first, then `pack_successor`,
 * then `unpack_successor` once the counts are restored; `next_from` and `next_list` carry the
 * list's change between the last two.
 */
#include "explore/working_marking.h"

#include "explore/marking_hash.h"

#include <algorithm>

void working_marking_t::reset(const marking_layout_t& l)
{
    words.assign(l.words + 1, 0);
    pack_marking(l, counts.data(), words.data());
    read_list(l, words.data(), list);
    hash = marking_hash(counts.data(), static_cast<unsigned>(counts.size()));
    ones = 0;
    for (unsigned p = 0; p < counts.size(); ++p)
        ones += l.width[p] == 1 && counts[p] == 1;
    next_from = no_change;
}

void working_marking_t::set(unsigned p, tokens_t v, std::vector<unsigned>& changed, std::vector<tokens_t>& before)
{
    // The hash is adjusted by the difference of two per-place terms, wrapping modulo 2^64; this
    // and the push to `before` read the old count, so both precede the assignment.
    hash += place_hash(p, v) - place_hash(p, counts[p]);
    changed.push_back(p);
    before.push_back(counts[p]);
    counts[p] = v;
}

void working_marking_t::move_to(const marking_layout_t& l, const std::uint8_t* bytes, std::vector<unsigned>& changed,
                                std::vector<tokens_t>& before)
{
    changed.clear();
    before.clear();
    const std::uint32_t placed_words = static_cast<std::uint32_t>(l.word_begin.size() - 1);
    // A word may hold both placed fields and the start of the list, so the two tests in the loop
    // are independent; without slots this index is past the last word and the list is never read.
    const std::uint32_t list_word = l.slots > 0 ? static_cast<std::uint32_t>(l.list_bit / 64) : l.words;
    bool list_moved = false;
    for (std::uint32_t k = 0; k < l.words; ++k) {
        const packed_word_t x = stored_word(l, bytes, k);
        if (x == words[k])
            continue;
        words[k] = x;
        list_moved |= k >= list_word;
        if (k >= placed_words)
            continue;
        for (std::uint32_t i = l.word_begin[k]; i < l.word_begin[k + 1]; ++i) {
            const unsigned p = l.word_places[i];
            const tokens_t v = (x >> l.shift[p]) & field_max(l.width[p]);
            if (v != counts[p])
                set(p, v, changed, before);
        }
    }
    // Waits until the loop has updated all words, since the list can span several.
    if (list_moved)
        move_list(l, changed, before);
    for (std::size_t i = 0; i < changed.size(); ++i)
        if (l.width[changed[i]] == 1)
            ones = ones + (counts[changed[i]] == 1) - (before[i] == 1);
}

// The listed places that differ between `list` and the list in `words`.
void working_marking_t::move_list(const marking_layout_t& l, std::vector<unsigned>& changed,
                                  std::vector<tokens_t>& before)
{
    // Merges two ascending lists: from 2, 5, 9 to 2, 7 it keeps 2, sets 5 to 0, 7 to 1 and 9 to 0.
    read_list(l, words.data(), read_);
    std::size_t i = 0, j = 0;
    while (i < list.size() || j < read_.size()) {
        if (j == read_.size() || (i < list.size() && list[i] < read_[j]))
            set(l.listed[list[i++]], 0, changed, before);
        else if (i == list.size() || read_[j] < list[i])
            set(l.listed[read_[j++]], 1, changed, before);
        else
            ++i, ++j;
    }
    list.swap(read_);
}

bool working_marking_t::fits(const marking_layout_t& l, const explore_net_t& net, unsigned t, const tokens_t* saved)
{
    std::int64_t n = ones;
    const std::uint32_t first = net.touched_begin[t];
    for (std::uint32_t i = first; i < net.touched_begin[t + 1]; ++i) {
        const unsigned p = net.touched_place[i];
        if (counts[p] > field_max(l.width[p]))
            return false;
        if (l.width[p] == 1)
            n += std::int64_t(counts[p] == 1) - std::int64_t(saved[i - first] == 1);
    }
    // Set before the slot test, so it is current when the list is too long, but stale after a
    // count exceeded its field.
    next_ones = static_cast<std::uint32_t>(n);
    return l.slots == 0 || next_ones <= l.slots;
}

std::uint64_t working_marking_t::pack_successor(const marking_layout_t& l, const explore_net_t& net, unsigned t,
                                                const tokens_t* saved)
{
    // The member `hash` keeps the expanded marking's value, so taking the successor back needs no
    // hash update.
    std::uint64_t h = hash;
    const std::uint32_t first = net.touched_begin[t];
    next_list.clear();
    std::size_t i = 0;
    next_from = no_change;
    for (std::uint32_t k = first; k < net.touched_begin[t + 1]; ++k) {
        const unsigned p = net.touched_place[k];
        const tokens_t was = saved[k - first], v = counts[p];
        if (was == v)
            continue;
        h += place_hash(p, v) - place_hash(p, was);
        if (!l.is_listed(p)) {
            write_field(l, words.data(), p, v);
            continue;
        }
        // Touched places ascend, and so do their indices: merge them in.
        const std::uint32_t index = l.list_index[p];
        while (i < list.size() && list[i] < index)
            next_list.push_back(list[i++]);
        // Taken after the unchanged entries are copied: dropping 5 from 2, 5, 9 gives 1.
        if (next_from == no_change)
            next_from = static_cast<std::uint32_t>(next_list.size());
        if (v == 0)
            ++i; // it was listed
        else
            next_list.push_back(index);
    }
    if (next_from != no_change) {
        next_list.insert(next_list.end(), list.begin() + static_cast<std::ptrdiff_t>(i), list.end());
        // The longer length counts: when 2, 5, 9 becomes 2, 9, the range still reaches the vacated
        // third slot.
        write_list(l, words.data(), next_list, next_from,
                   static_cast<std::uint32_t>(std::max(list.size(), next_list.size())));
    }
    return h;
}

void working_marking_t::unpack_successor(const marking_layout_t& l, const explore_net_t& net, unsigned t)
{
    // Without the saved counts it cannot tell which fields changed, so it rewrites each unlisted
    // touched place.
    for (std::uint32_t k = net.touched_begin[t]; k < net.touched_begin[t + 1]; ++k)
        if (!l.is_listed(net.touched_place[k]))
            write_field(l, words.data(), net.touched_place[k], counts[net.touched_place[k]]);
    if (next_from != no_change) {
        write_list(l, words.data(), list, next_from, static_cast<std::uint32_t>(std::max(list.size(), next_list.size())));
        next_from = no_change;
    }
}

// Enumeration of distinct sub-multisets over sorted sequences.
//
// `next_combination(first, mid, last)` steps [first, mid) through every
// distinct sub-multiset of its size of the values in [first, last), in
// lexicographic order, keeping both [first, mid) and [mid, last) ascending.
// Started from an ascending sequence it visits each distinct selection once
// however often values repeat, and ends with the sequence ascending again.
#pragma once

#include <algorithm>
#include <iterator>

template <class It> bool next_combination(It first, It mid, It last)
{
    if (first == mid || mid == last)
        return false;
    const It max_rest = std::prev(last);
    It i = mid;
    while (i != first) {
        --i;
        if (!(*i < *max_rest))
            continue;
        // *i is the last selected value that can still grow: swap it with the
        // first larger value of the rest.
        It k = mid;
        while (!(*i < *k))
            ++k;
        std::iter_swap(i, k);
        // The rest [mid, k] keeps values no larger than the old *i. The pool
        // [k+1, last) followed by [i+1, mid) is ascending: refill the
        // selection after i from its front, then move [mid, k] back before
        // the leftover pool values.
        const auto kept = std::distance(mid, k) + 1;
        std::rotate(std::next(i), std::next(k), last);
        std::rotate(mid, std::prev(last, kept), last);
        return true;
    }
    std::rotate(first, mid, last);
    return false;
}

// Writes one ascending sequence holding each value of the ascending range
// [bfirst, blast) once per occurrence and each value of the ascending range
// [ufirst, ulast) k times. With k == 0 nothing at all is written.
template <class BIt, class UIt, class Out>
Out merge_mult(BIt bfirst, BIt blast, UIt ufirst, UIt ulast, unsigned k, Out dest)
{
    if (k == 0)
        return dest;
    while (bfirst != blast && ufirst != ulast) {
        if (*ufirst < *bfirst) {
            dest = std::fill_n(dest, k, *ufirst);
            ++ufirst;
        } else {
            *dest++ = *bfirst++;
        }
    }
    dest = std::copy(bfirst, blast, dest);
    for (; ufirst != ulast; ++ufirst)
        dest = std::fill_n(dest, k, *ufirst);
    return dest;
}

// Keeps at most k copies of each value of the ascending range [first, last),
// in place; returns the new end.
template <class It> It cap_repeats(It first, It last, unsigned k)
{
    It out = first;
    unsigned run = 0;
    for (It i = first; i != last; ++i) {
        run = (out != first && *std::prev(out) == *i) ? run + 1 : 1;
        if (run <= k)
            *out++ = *i;
    }
    return out;
}

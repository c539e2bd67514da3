// The threads of a state as a multiset of locals held as counts: one entry
// per local that has threads, with how many it has. Forward and backward
// states copy it for every successor and predecessor, compare it for
// inclusion and equality and hash it far more often than they change it; one
// array of entries makes a copy one allocation and every one of those
// operations a walk over the distinct locals, whatever the number of
// threads (a place of a net holding a million tokens is one entry).
//
// The array is a plain one of (local, count) pairs held by a pointer and
// two 32-bit sizes, so that a state's multiset takes 24 bytes besides its
// entries. (Packing an entry into one word while its count stays small
// halved the entries' memory but made every search about a fifth slower,
// from decoding them.)
//
// Invariant: the entries are strictly ascending by local, every count is at
// least 1, and `size()` is the sum of the counts. Iterators are invalidated
// by every change.
#pragma once

#include "core/hash.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <vector>

struct local_count_t {
    unsigned local = 0;
    unsigned count = 0; // threads in `local`, at least 1 in a multiset
    friend bool operator==(const local_count_t&, const local_count_t&) = default;
};

class local_counts
{
public:
    typedef const local_count_t* iterator;
    typedef const local_count_t* const_iterator;
    typedef local_count_t value_type;

    local_counts() = default;
    // From a range of entries (`local_count_t`, a local may repeat: the
    // counts add up) or of locals, one per thread; either in any order.
    template <class It> local_counts(It first, It last) { assign(first, last); }
    // From locals, one per thread: {0, 0, 2} holds two threads in 0.
    local_counts(std::initializer_list<unsigned> threads) { assign(threads.begin(), threads.end()); }
    local_counts(const local_counts& other);
    local_counts(local_counts&& other) noexcept;
    local_counts& operator=(const local_counts& other);
    local_counts& operator=(local_counts&& other) noexcept;
    ~local_counts();

    template <class It> void assign(It first, It last);

    iterator begin() const { return data_; }
    iterator end() const { return data_ + size_; }
    // The i-th entry, i < distinct().
    const local_count_t& entry(std::size_t i) const { return data_[i]; }

    // The number of threads.
    std::size_t size() const { return threads_; }
    // The number of locals that have threads.
    std::size_t distinct() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear()
    {
        size_ = 0;
        threads_ = 0;
    }

    // The entry of `l`, or end().
    iterator find(unsigned l) const
    {
        const iterator it = lower(l);
        return it != end() && it->local == l ? it : end();
    }
    unsigned count(unsigned l) const
    {
        const iterator it = lower(l);
        return it != end() && it->local == l ? it->count : 0;
    }
    bool contains(unsigned l) const { return find(l) != end(); }

    // Adds n threads in l.
    void add(unsigned l, unsigned n = 1);
    // Removes n of the threads in l; l holds at least n.
    void remove(unsigned l, unsigned n = 1);
    // Removes every thread in l and returns how many there were.
    unsigned remove_all(unsigned l);

    // Calls f(l) once per thread, ascending: for the texts that list threads.
    template <class F> void for_each_thread(F f) const
    {
        for (const local_count_t& e : *this)
            for (unsigned k = 0; k < e.count; ++k)
                f(e.local);
    }

    void swap(local_counts& other) noexcept;

    friend bool operator==(const local_counts& a, const local_counts& b);
    // Multiset inclusion: no local has more threads in a than in b.
    friend bool operator<=(const local_counts& a, const local_counts& b);
    // The lexicographic order of the ascending lists of threads.
    friend bool operator<(const local_counts& a, const local_counts& b);

private:
    local_count_t* data_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 0;
    std::size_t threads_ = 0;

    // The first entry whose local is not below l.
    iterator lower(unsigned l) const
    {
        return std::lower_bound(begin(), end(), l, [](const local_count_t& e, unsigned x) { return e.local < x; });
    }
    void insert_at(std::uint32_t i, local_count_t e);
    void erase_at(std::uint32_t i);
    void sort_and_merge(std::vector<local_count_t> v);
};

// The threads of `s`, one entry per thread, ascending: for tests and for
// texts, never for a search (its length is the number of threads).
std::vector<unsigned> listed_threads(const local_counts& s);

// Mixes the threads of `s` into h, each entry with `hash_local_count`.
std::uint64_t hash_locals(std::uint64_t h, const local_counts& s);

template <class It> void local_counts::assign(It first, It last)
{
    typedef typename std::iterator_traits<It>::value_type item_t;
    std::vector<local_count_t> v;
    if constexpr (std::is_same_v<std::remove_cv_t<item_t>, local_count_t>) {
        for (; first != last; ++first)
            v.push_back(*first);
    } else {
        for (; first != last; ++first)
            v.push_back({static_cast<unsigned>(*first), 1});
    }
    sort_and_merge(std::move(v));
}

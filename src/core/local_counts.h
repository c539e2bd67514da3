// The threads of a state as a multiset of locals held as counts: one entry
// per local that has threads, with how many it has. Forward and backward
// states copy it for every successor and predecessor, compare it for
// inclusion and equality and hash it far more often than they change it; a
// vector of entries makes a copy one allocation and every one of those
// operations a walk over the distinct locals, whatever the number of
// threads (a place of a net holding a million tokens is one entry).
//
// Invariant: the entries are strictly ascending by local, every count is at
// least 1, and `size()` is the sum of the counts. Iterators are the
// vector's: every change invalidates them.
#pragma once

#include "core/hash.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <type_traits>
#include <vector>

struct local_count_t {
    unsigned local = 0;
    unsigned count = 0; // threads in `local`, at least 1 in a multiset
    friend bool operator==(const local_count_t&, const local_count_t&) = default;
};

class local_counts
{
    typedef std::vector<local_count_t> vector_t;

public:
    typedef local_count_t value_type;
    typedef vector_t::const_iterator iterator;
    typedef vector_t::const_iterator const_iterator;

    local_counts() = default;
    // From a range of entries (`local_count_t`, a local may repeat: the
    // counts add up) or of locals, one per thread; either in any order.
    template <class It> local_counts(It first, It last) { assign(first, last); }
    // From locals, one per thread: {0, 0, 2} holds two threads in 0.
    local_counts(std::initializer_list<unsigned> threads) { assign(threads.begin(), threads.end()); }

    template <class It> void assign(It first, It last);

    iterator begin() const { return v_.begin(); }
    iterator end() const { return v_.end(); }

    // The number of threads.
    std::size_t size() const { return threads_; }
    // The number of locals that have threads.
    std::size_t distinct() const { return v_.size(); }
    bool empty() const { return v_.empty(); }
    void clear()
    {
        v_.clear();
        threads_ = 0;
    }

    // The entry of `l`, or end().
    iterator find(unsigned l) const
    {
        const iterator it = lower(l);
        return it != v_.end() && it->local == l ? it : v_.end();
    }
    unsigned count(unsigned l) const
    {
        const iterator it = find(l);
        return it == v_.end() ? 0 : it->count;
    }
    bool contains(unsigned l) const { return find(l) != v_.end(); }

    // Adds n threads in l.
    void add(unsigned l, unsigned n = 1);
    // Removes n of the threads in l; l holds at least n.
    void remove(unsigned l, unsigned n = 1);
    // Removes every thread in l and returns how many there were.
    unsigned remove_all(unsigned l);

    // Calls f(l) once per thread, ascending: for the texts that list threads.
    template <class F> void for_each_thread(F f) const
    {
        for (const local_count_t& e : v_)
            for (unsigned i = 0; i < e.count; ++i)
                f(e.local);
    }

    void swap(local_counts& other) noexcept
    {
        v_.swap(other.v_);
        std::swap(threads_, other.threads_);
    }

    friend bool operator==(const local_counts& a, const local_counts& b)
    {
        return a.threads_ == b.threads_ && a.v_ == b.v_;
    }
    // Multiset inclusion: no local has more threads in a than in b.
    friend bool operator<=(const local_counts& a, const local_counts& b);
    // The lexicographic order of the ascending lists of threads.
    friend bool operator<(const local_counts& a, const local_counts& b);

private:
    vector_t v_;
    std::size_t threads_ = 0;

    iterator lower(unsigned l) const
    {
        return std::lower_bound(v_.begin(), v_.end(), l,
                                [](const local_count_t& e, unsigned x) { return e.local < x; });
    }
    void sort_and_merge();
};

// The threads of `s`, one entry per thread, ascending: for tests and for
// texts, never for a search (its length is the number of threads).
std::vector<unsigned> listed_threads(const local_counts& s);

// Mixes the threads of `s` into h, each entry with `hash_local_count`.
std::uint64_t hash_locals(std::uint64_t h, const local_counts& s);

template <class It> void local_counts::assign(It first, It last)
{
    typedef typename std::iterator_traits<It>::value_type item_t;
    v_.clear();
    threads_ = 0;
    if constexpr (std::is_same_v<std::remove_cv_t<item_t>, local_count_t>) {
        for (; first != last; ++first)
            if (first->count != 0)
                v_.push_back(*first);
    } else {
        for (; first != last; ++first)
            v_.push_back({static_cast<unsigned>(*first), 1});
    }
    sort_and_merge();
}

inline void local_counts::add(unsigned l, unsigned n)
{
    if (n == 0)
        return;
    const auto it = v_.begin() + (lower(l) - v_.begin());
    if (it != v_.end() && it->local == l) {
        assert(it->count <= std::numeric_limits<unsigned>::max() - n && "a local's thread count overflows");
        it->count += n;
    } else {
        v_.insert(it, {l, n});
    }
    threads_ += n;
}

inline void local_counts::remove(unsigned l, unsigned n)
{
    if (n == 0)
        return;
    const auto it = v_.begin() + (lower(l) - v_.begin());
    assert(it != v_.end() && it->local == l && it->count >= n && "removing threads a local does not have");
    if (it->count == n)
        v_.erase(it);
    else
        it->count -= n;
    threads_ -= n;
}

inline unsigned local_counts::remove_all(unsigned l)
{
    const auto it = v_.begin() + (lower(l) - v_.begin());
    if (it == v_.end() || it->local != l)
        return 0;
    const unsigned n = it->count;
    v_.erase(it);
    threads_ -= n;
    return n;
}

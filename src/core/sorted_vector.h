// Ordered multisets and sets of small values kept in one ascending vector.
// The omega locals of forward states (a set) are copied for every successor
// and compared far more often than they change: a vector makes a copy one
// allocation instead of one node per element, and a comparison a walk over
// contiguous memory. (The threads of states are counted, local_counts.h.)
//
// Invariant: the elements are ascending; with `Unique` strictly ascending.
// The interface is the part of std::multiset / std::set that states use, with
// one difference: iterators are the vector's, so every insert or erase
// invalidates them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

template <class T, bool Unique> class sorted_vector
{
    typedef std::vector<T> vector_t;

public:
    typedef T value_type;
    typedef typename vector_t::const_iterator iterator;
    typedef typename vector_t::const_iterator const_iterator;
    typedef std::size_t size_type;

    sorted_vector() = default;
    template <class It> sorted_vector(It first, It last) : v(first, last) { normalize(); }
    sorted_vector(std::initializer_list<T> values) : v(values) { normalize(); }

    iterator begin() const { return v.begin(); }
    iterator end() const { return v.end(); }

    size_type size() const { return v.size(); }
    bool empty() const { return v.empty(); }
    void clear() { v.clear(); }

    iterator lower_bound(const T& x) const { return std::lower_bound(v.begin(), v.end(), x); }
    iterator upper_bound(const T& x) const { return std::upper_bound(v.begin(), v.end(), x); }
    std::pair<iterator, iterator> equal_range(const T& x) const { return std::equal_range(v.begin(), v.end(), x); }
    iterator find(const T& x) const
    {
        const iterator it = lower_bound(x);
        return it != v.end() && !(x < *it) ? it : v.end();
    }
    size_type count(const T& x) const
    {
        const auto [first, last] = equal_range(x);
        return static_cast<size_type>(last - first);
    }

    // A multiset inserts after the equal elements and returns the new one; a
    // set inserts only an absent value and says whether it did.
    auto insert(const T& x)
    {
        if constexpr (Unique) {
            const iterator at = lower_bound(x);
            if (at != v.end() && !(x < *at))
                return std::pair<iterator, bool>(at, false);
            return std::pair<iterator, bool>(v.insert(at, x), true);
        } else {
            return iterator(v.insert(upper_bound(x), x));
        }
    }
    template <class It> void insert(It first, It last)
    {
        const std::ptrdiff_t old = static_cast<std::ptrdiff_t>(v.size());
        v.insert(v.end(), first, last);
        std::sort(v.begin() + old, v.end());
        std::inplace_merge(v.begin(), v.begin() + old, v.end());
        if constexpr (Unique)
            v.erase(std::unique(v.begin(), v.end()), v.end());
    }
    void insert(std::initializer_list<T> values) { insert(values.begin(), values.end()); }

    iterator erase(iterator at) { return v.erase(at); }
    iterator erase(iterator first, iterator last) { return v.erase(first, last); }
    // Erases every copy of x and returns how many there were.
    size_type erase(const T& x)
    {
        const auto [first, last] = equal_range(x);
        const size_type n = static_cast<size_type>(last - first);
        v.erase(first, last);
        return n;
    }

    void swap(sorted_vector& other) noexcept { v.swap(other.v); }

    friend bool operator==(const sorted_vector& a, const sorted_vector& b) { return a.v == b.v; }
    friend bool operator!=(const sorted_vector& a, const sorted_vector& b) { return a.v != b.v; }
    friend bool operator<(const sorted_vector& a, const sorted_vector& b) { return a.v < b.v; }

private:
    vector_t v;

    void normalize()
    {
        if (!std::is_sorted(v.begin(), v.end()))
            std::sort(v.begin(), v.end());
        if constexpr (Unique)
            v.erase(std::unique(v.begin(), v.end()), v.end());
    }
};

template <class T> using sorted_multiset = sorted_vector<T, false>;
template <class T> using sorted_set = sorted_vector<T, true>;

// The work set of both searches: state pointers filed under an unsigned
// priority, taken smallest priority first, largest first, or at random.
//
// Membership is by pointer identity, so two distinct states with equal
// content are two elements. `classes[p]` holds the elements of priority p in
// creation order (creation.h) and the vector only grows: within a priority
// the oldest state is taken first, and the random order draws from the set's
// own generator, seeded at construction, so a run never depends on where
// states lie in memory or on another thread's draws.
//
// Invariants: p is in `prios` exactly when `classes[p]` exists and is not
// empty; under `random` only `classes[0]` is used; between two operations
// `cursor` designates the end of `classes[0]`.
#pragma once

#include "core/creation.h"

#include <cassert>
#include <cstdint>
#include <iterator>
#include <random>
#include <set>
#include <utility>
#include <vector>

// The order in which a work set yields its elements: one type for every
// work set, so that a setting reaches both searches unchanged.
enum work_order_t : std::uint32_t { order_small_first = 0, order_large_first = 1, order_random = 2 };

template <class T> class unordered_priority_set
{
public:
    typedef work_order_t order_t;
    static constexpr order_t small_first = order_small_first;
    static constexpr order_t large_first = order_large_first;
    static constexpr order_t random = order_random;

    typedef std::set<T, by_creation> class_t; // in creation order
    static constexpr std::uint64_t default_seed = 1;
    // Under the large-first order every `fair_period`-th taking takes the
    // oldest element instead (see `take`).
    static constexpr std::uint64_t fair_period = 2;
    typedef std::pair<T, std::uint64_t> keyprio_t;

    std::vector<class_t> classes;
    std::set<std::uint64_t> prios; // priorities whose class is not empty
    order_t order;
    typename class_t::iterator cursor;
    std::mt19937_64 rng;     // draws of the random order
    std::uint64_t takes = 0; // takings so far

    explicit unordered_priority_set(order_t taking_order, std::uint64_t seed = default_seed)
        : classes(1), order(taking_order), cursor(classes[0].end()), rng(seed)
    {
    }
    unordered_priority_set(const unordered_priority_set&) = delete;
    unordered_priority_set& operator=(const unordered_priority_set&) = delete;

    // Files e under p (0 under the random order). False when e already sat
    // in that class.
    bool push(const keyprio_t& kp)
    {
        const std::uint64_t p = prio_of(kp);
        if (p >= classes.size())
            classes.resize(p + 1);
        prios.insert(p);
        const bool inserted = classes[p].insert(kp.first).second;
        cursor = classes[0].end();
        return inserted;
    }

    // Removes e from the class of p; true when it was there.
    bool erase(const keyprio_t& kp)
    {
        const std::uint64_t p = prio_of(kp);
        assert(p < classes.size());
        const bool erased = classes[p].erase(kp.first) == 1;
        if (classes[p].empty())
            prios.erase(p);
        cursor = classes[0].end();
        return erased;
    }

    bool contains(const keyprio_t& kp) const
    {
        const std::uint64_t p = prio_of(kp);
        if (prios.find(p) == prios.end())
            return false;
        return classes[p].count(kp.first) != 0;
    }

    bool empty() const { return prios.empty(); }

    // Number of elements over all priorities.
    std::size_t size() const
    {
        std::size_t n = 0;
        for (std::uint64_t p : prios)
            n += classes[p].size();
        return n;
    }

    // Removes and returns the next element: the oldest element of the
    // smallest or largest priority present, or, under the random order, an
    // element of class 0 drawn uniformly with the set's generator. The set
    // must not be empty.
    //
    // Large first alone starves: expanding a wide (or deep) state yields
    // wider (deeper) ones, which are taken next, so the small states that
    // would subsume them wait forever and a search that must end (its
    // stores grow along a chain that cannot ascend forever) runs on without
    // bound in practice. Every `fair_period`-th taking therefore takes the
    // oldest element of the whole set: an element with j older ones is taken
    // within fair_period * (j + 1) takings whatever is pushed meanwhile.
    // Small first needs no such turn: finitely many states have a given
    // width or depth, so every element is reached.
    T take()
    {
        assert(!empty());
        std::uint64_t p = 0;
        if (order == small_first)
            p = *prios.begin();
        else if (order == large_first)
            p = ++takes % fair_period == 0 ? *prios.begin() : *prios.rbegin();
        class_t& c = classes[p];
        typename class_t::iterator it = c.begin();
        if (order == random) {
            cursor = c.begin();
            std::uniform_int_distribution<std::size_t> draw(0, c.size() - 1);
            std::advance(cursor, draw(rng));
            it = cursor;
        }
        const T e = *it;
        c.erase(it);
        cursor = classes[0].end();
        if (c.empty())
            prios.erase(p);
        return e;
    }

private:
    std::uint64_t prio_of(const keyprio_t& kp) const { return order == random ? 0 : kp.second; }
};

// The work set of both searches: state pointers filed under an unsigned
// priority, taken smallest priority first, largest first, or at random.
//
// Membership is by pointer identity (elements are hashed by address), so two
// distinct states with equal content are two elements. `classes[p]` holds
// the elements of priority p and the vector only grows.
//
// Invariants: p is in `prios` exactly when `classes[p]` exists and is not
// empty; under `random` only `classes[0]` is used; between two operations
// `cursor` designates the end of `classes[0]`.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

template <class T> class unordered_priority_set
{
public:
    enum order_t : std::uint32_t { small_first = 0, large_first = 1, random = 2 };

    typedef std::unordered_set<T> class_t; // hashed by pointer value
    typedef std::pair<T, std::uint64_t> keyprio_t;

    std::vector<class_t> classes;
    std::set<std::uint64_t> prios; // priorities whose class is not empty
    order_t order;
    typename class_t::iterator cursor;

    explicit unordered_priority_set(order_t order) : classes(1), order(order), cursor(classes[0].end()) {}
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

    // Removes and returns the next element: the first element (in hash-set
    // iteration order) of the smallest or largest priority present, or,
    // under the random order, the element rand() % size positions into
    // class 0. The set must not be empty.
    T take()
    {
        assert(!empty());
        std::uint64_t p = 0;
        if (order == small_first)
            p = *prios.begin();
        else if (order == large_first)
            p = *prios.rbegin();
        class_t& c = classes[p];
        typename class_t::iterator it = c.begin();
        if (order == random) {
            cursor = c.begin();
            std::advance(cursor, static_cast<std::size_t>(std::rand()) % c.size());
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

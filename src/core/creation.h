// Creation order of search states: every state receives a number from one
// process-wide counter when it is built (a copy is a new state and gets a new
// number; assignment keeps the target's number). Work sets and the
// bookkeeping sets of the backward search are ordered by this number, so
// which of several equally good states comes first depends only on the order
// in which the search built them, never on where they happen to lie in
// memory: the same input and options explore the same way on every run.
//
// Invariant: two live states never share a number.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

class creation_id_t
{
public:
    creation_id_t() : value(next()) {}
    creation_id_t(const creation_id_t&) : value(next()) {}
    creation_id_t& operator=(const creation_id_t&) { return *this; }

    std::uint64_t value;

private:
    static std::uint64_t next()
    {
        static std::atomic<std::uint64_t> counter{0};
        return counter.fetch_add(1, std::memory_order_relaxed);
    }
};

// Orders pointers to states (anything with a `creation_id_t id`) by creation;
// pointers to anything else (plain values in tests) by address.
struct by_creation {
    template <class T> bool operator()(T const* a, T const* b) const
    {
        if constexpr (requires { a->id.value; })
            return a->id.value < b->id.value;
        else
            return std::less<T const*>()(a, b);
    }
};

// A statistics counter: written by one engine thread, read by the progress
// reporter while the engines run. Relaxed atomic loads and stores make the
// concurrent reads well defined; increments are a plain load and store
// because only the owning thread ever writes a counter.
#pragma once

#include <atomic>
#include <cstdint>

template <class T> class relaxed_t
{
public:
    relaxed_t(T v = T()) : v_(v) {}
    relaxed_t(const relaxed_t&) = delete;
    relaxed_t& operator=(const relaxed_t&) = delete;

    operator T() const { return v_.load(std::memory_order_relaxed); }
    T load() const { return v_.load(std::memory_order_relaxed); }
    relaxed_t& operator=(T v)
    {
        v_.store(v, std::memory_order_relaxed);
        return *this;
    }
    relaxed_t& operator++()
    {
        v_.store(load() + 1, std::memory_order_relaxed);
        return *this;
    }
    relaxed_t& operator+=(T d)
    {
        v_.store(load() + d, std::memory_order_relaxed);
        return *this;
    }
    // Raises the value to v when v is larger.
    void raise_to(T v)
    {
        if (v > load())
            v_.store(v, std::memory_order_relaxed);
    }

private:
    std::atomic<T> v_;
};

typedef relaxed_t<std::uint32_t> counter_t;

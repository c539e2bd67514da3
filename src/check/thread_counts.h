// The threads of a state as the checker and the evidence search hold them:
// each local that has threads, with how many. The witness format lists a
// state's threads one by one; in memory a local of a million threads is one
// entry, so that replaying a step, comparing two states or testing one
// against a set costs what the states' distinct locals cost. Written apart
// from the engines' own multiset so that the checker shares no code with
// them.
//
// Invariant: the entries are strictly ascending by local and every count is
// at least 1; `size()` is the sum of the counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

struct thread_count_t {
    unsigned local = 0;
    std::uint64_t count = 0;
    friend bool operator==(const thread_count_t&, const thread_count_t&) = default;
};

class thread_counts
{
public:
    typedef std::vector<thread_count_t>::const_iterator const_iterator;

    thread_counts() = default;
    // From locals, one per thread, in any order: {0, 0, 2}.
    thread_counts(std::initializer_list<unsigned> threads);
    // From locals, one per thread, in any order.
    static thread_counts of_threads(const std::vector<unsigned>& threads);

    const_iterator begin() const { return v_.begin(); }
    const_iterator end() const { return v_.end(); }
    std::size_t size() const { return threads_; }      // threads
    std::size_t distinct() const { return v_.size(); } // locals that have threads
    bool empty() const { return v_.empty(); }

    std::uint64_t count(unsigned l) const;
    bool contains(unsigned l) const { return count(l) != 0; }
    void add(unsigned l, std::uint64_t n = 1);
    // Removes n threads of l; false (and nothing removed) when l has fewer.
    bool remove(unsigned l, std::uint64_t n = 1);
    // Removes every thread of l; returns how many there were.
    std::uint64_t remove_all(unsigned l);

    // The threads one by one, ascending.
    std::vector<unsigned> listed() const;

    friend bool operator==(const thread_counts& a, const thread_counts& b) { return a.v_ == b.v_; }
    // The lexicographic order of the ascending lists of threads.
    friend bool operator<(const thread_counts& a, const thread_counts& b);

private:
    std::vector<thread_count_t> v_;
    std::size_t threads_ = 0;

    std::vector<thread_count_t>::iterator at(unsigned l);
};

// Whether no local has more threads in a than in b.
bool threads_within(const thread_counts& a, const thread_counts& b);

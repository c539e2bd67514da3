/*
 * Keeps a multiset of locals as a vector of (local, count) entries sorted by local, so that
 * lookups are binary searches and whole sets are compared in one pass over the entries. `at` finds
 * the place of a local for the methods that change a set. Those methods update `threads_` together
 * with the entries, so `size()` needs no summing. No entry is left with a count of zero, which
 * equality and `empty()` rely on.
 */
#include "check/thread_counts.h"

#include <algorithm>

thread_counts::thread_counts(std::initializer_list<unsigned> threads)
{
    for (unsigned l : threads)
        add(l);
}

thread_counts thread_counts::of_threads(const std::vector<unsigned>& threads)
{
    // Sorting first lets a new local go at the back instead of into the middle: {2, 0, 0} becomes
    // 0, 0, 2 and gives the entries (0, 2), (2, 1) with 3 threads.
    std::vector<unsigned> sorted = threads;
    std::sort(sorted.begin(), sorted.end());
    thread_counts c;
    for (unsigned l : sorted) {
        if (c.v_.empty() || c.v_.back().local != l)
            c.v_.push_back({l, 0});
        ++c.v_.back().count;
    }
    c.threads_ = sorted.size();
    return c;
}

std::vector<thread_count_t>::iterator thread_counts::at(unsigned l)
{
    return std::lower_bound(v_.begin(), v_.end(), l, [](const thread_count_t& e, unsigned x) { return e.local < x; });
}

std::uint64_t thread_counts::count(unsigned l) const
{
    const auto it =
        std::lower_bound(v_.begin(), v_.end(), l, [](const thread_count_t& e, unsigned x) { return e.local < x; });
    return it != v_.end() && it->local == l ? it->count : 0;
}

void thread_counts::add(unsigned l, std::uint64_t n)
{
    if (n == 0)
        return;
    const auto it = at(l);
    // Without a match, `it` is where the new entry keeps the order.
    if (it != v_.end() && it->local == l)
        it->count += n;
    else
        v_.insert(it, {l, n});
    threads_ += n;
}

bool thread_counts::remove(unsigned l, std::uint64_t n)
{
    const auto it = at(l);
    if (n == 0)
        return true;
    // Comparing the counts first keeps the unsigned subtraction below from wrapping.
    if (it == v_.end() || it->local != l || it->count < n)
        return false;
    it->count -= n;
    if (it->count == 0)
        v_.erase(it);
    threads_ -= n;
    return true;
}

std::uint64_t thread_counts::remove_all(unsigned l)
{
    const auto it = at(l);
    if (it == v_.end() || it->local != l)
        return 0;
    const std::uint64_t n = it->count;
    v_.erase(it);
    threads_ -= n;
    return n;
}

std::vector<unsigned> thread_counts::listed() const
{
    std::vector<unsigned> out;
    out.reserve(threads_);
    for (const thread_count_t& e : v_)
        out.insert(out.end(), e.count, e.local);
    return out;
}

// At the first entry where the lists differ: a smaller local comes first;
// with the same local, the list with fewer threads there goes on with a
// larger local or ends, and comes first exactly when it ends.
bool operator<(const thread_counts& a, const thread_counts& b)
{
    const std::size_t n = std::min(a.v_.size(), b.v_.size());
    for (std::size_t i = 0; i < n; ++i) {
        const thread_count_t& x = a.v_[i];
        const thread_count_t& y = b.v_[i];
        if (x.local != y.local)
            return x.local < y.local;
        // 0,0,2 against 0,2: the counts of local 0 differ, 2 > 1, and b goes on with 2, so a comes
        // first.
        if (x.count != y.count)
            return x.count < y.count ? i + 1 == a.v_.size() : i + 1 < b.v_.size();
    }
    return a.v_.size() < b.v_.size();
}

bool threads_within(const thread_counts& a, const thread_counts& b)
{
    if (a.size() > b.size())
        return false;
    auto j = b.begin();
    for (const thread_count_t& e : a) {
        // Both sides ascend, so `j` never has to move back.
        while (j != b.end() && j->local < e.local)
            ++j;
        if (j == b.end() || j->local != e.local || j->count < e.count)
            return false;
        ++j;
    }
    return true;
}

#include "core/local_counts.h"

void local_counts::sort_and_merge()
{
    const auto by_local = [](const local_count_t& a, const local_count_t& b) { return a.local < b.local; };
    if (!std::is_sorted(v_.begin(), v_.end(), by_local))
        std::stable_sort(v_.begin(), v_.end(), by_local);
    std::size_t out = 0;
    for (std::size_t i = 0; i < v_.size(); ++i) {
        if (out != 0 && v_[out - 1].local == v_[i].local)
            v_[out - 1].count += v_[i].count;
        else
            v_[out++] = v_[i];
    }
    v_.resize(out);
    threads_ = 0;
    for (const local_count_t& e : v_)
        threads_ += e.count;
}

bool operator<=(const local_counts& a, const local_counts& b)
{
    if (a.threads_ > b.threads_ || a.v_.size() > b.v_.size())
        return false;
    auto j = b.v_.begin();
    const auto je = b.v_.end();
    for (const local_count_t& e : a.v_) {
        while (j != je && j->local < e.local)
            ++j;
        if (j == je || j->local != e.local || j->count < e.count)
            return false;
        ++j;
    }
    return true;
}

// The first entry where the two differ decides. With the same local, the
// list with fewer threads there goes on with a larger local or ends: it
// comes first exactly when it ends there.
bool operator<(const local_counts& a, const local_counts& b)
{
    auto i = a.v_.begin();
    auto j = b.v_.begin();
    for (; i != a.v_.end() && j != b.v_.end(); ++i, ++j) {
        if (i->local != j->local)
            return i->local < j->local;
        if (i->count != j->count)
            return i->count < j->count ? std::next(i) == a.v_.end() : std::next(j) != b.v_.end();
    }
    return i == a.v_.end() && j != b.v_.end();
}

std::vector<unsigned> listed_threads(const local_counts& s)
{
    std::vector<unsigned> v;
    v.reserve(s.size());
    s.for_each_thread([&](unsigned l) { v.push_back(l); });
    return v;
}

std::uint64_t hash_locals(std::uint64_t h, const local_counts& s)
{
    for (const local_count_t& e : s)
        h = hash_local_count(h, e.local, e.count);
    return h;
}

// Entries grouped by one shared state, for lookups by that shared state.
//
// The index is built once from every entry at hand, for a system that no
// longer changes: the groups lie one after the other in one vector,
// ascending by shared state, and each group is ascending and holds an entry
// once (the first given of equal ones). A shared state without entries has
// no group and costs nothing, so a system that declares millions of shared
// states and uses a few stays small; a lookup is a binary search over the
// shared states that have a group.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

template <class Entry> class shared_index_t
{
public:
    typedef std::span<const Entry> group_t;

    // Replaces the content with the entries of `keyed`, pairs of a shared
    // state and an entry in any order.
    void assign(std::vector<std::pair<unsigned, Entry>> keyed)
    {
        std::stable_sort(keyed.begin(), keyed.end());
        keyed.erase(std::unique(keyed.begin(), keyed.end()), keyed.end());
        keys_.clear();
        first_.clear();
        entries_.clear();
        entries_.reserve(keyed.size());
        for (const auto& [shared, entry] : keyed) {
            if (keys_.empty() || keys_.back() != shared) {
                keys_.push_back(shared);
                first_.push_back(entries_.size());
            }
            entries_.push_back(entry);
        }
        first_.push_back(entries_.size());
        keys_.shrink_to_fit();
        first_.shrink_to_fit();
    }

    // The group of `shared`, empty when it has none.
    group_t of(unsigned shared) const
    {
        const auto at = std::lower_bound(keys_.begin(), keys_.end(), shared);
        if (at == keys_.end() || *at != shared)
            return {};
        const std::size_t i = static_cast<std::size_t>(at - keys_.begin());
        return group_t(entries_.data() + first_[i], entries_.data() + first_[i + 1]);
    }

    // The shared states that have a group, ascending.
    const std::vector<unsigned>& keys() const { return keys_; }
    // Entries in all groups together.
    std::size_t size() const { return entries_.size(); }

private:
    std::vector<unsigned> keys_;
    std::vector<std::size_t> first_; // group i is entries_[first_[i], first_[i + 1])
    std::vector<Entry> entries_;
};

/*
 * Keeps a counted multiset sorted and merged as threads come and go, and copies, compares and
 * hashes it entry by entry. A change finds its local by binary search, then insert_at or erase_at
 * shifts the later entries; those two leave threads_ alone, so their callers adjust it. Entries
 * sit in raw storage moved with memcpy and memmove, which suits a pair of plain unsigned numbers.
 * Equality, inclusion, order and hash all depend on the ascending form without zero counts.
 */
#include "core/local_counts.h"

#include <cstring>
#include <limits>
#include <new>
#include <utility>

local_counts::local_counts(const local_counts& other) : threads_(other.threads_)
{
    if (other.size_ == 0)
        return;
    data_ = static_cast<local_count_t*>(::operator new(other.size_ * sizeof(local_count_t)));
    std::memcpy(data_, other.data_, other.size_ * sizeof(local_count_t));
    // Capacity is exactly the size, so the first new local added to a copy reallocates.
    size_ = capacity_ = other.size_;
}

local_counts::local_counts(local_counts&& other) noexcept
    : data_(other.data_), size_(other.size_), capacity_(other.capacity_), threads_(other.threads_)
{
    // Without this both destructors would free the same buffer.
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
    other.threads_ = 0;
}

local_counts& local_counts::operator=(const local_counts& other)
{
    if (this != &other) {
        // The copy is complete before the target changes, so a failed allocation leaves the target
        // intact.
        local_counts copy(other);
        swap(copy);
    }
    return *this;
}

local_counts& local_counts::operator=(local_counts&& other) noexcept
{
    // Going through a temporary keeps the contents even when a multiset is moved onto itself.
    local_counts taken(std::move(other));
    swap(taken);
    return *this;
}

local_counts::~local_counts()
{
    ::operator delete(data_);
}

void local_counts::swap(local_counts& other) noexcept
{
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    std::swap(threads_, other.threads_);
}

void local_counts::insert_at(std::uint32_t i, local_count_t e)
{
    if (size_ == capacity_) {
        assert(size_ < std::numeric_limits<std::uint32_t>::max() / 2 && "more distinct locals than a system may have");
        // Room doubles from a minimum of 4: a full 5-entry copy grows to 10. The assertion keeps
        // the doubling within 32 bits.
        const std::uint32_t capacity = std::max<std::uint32_t>(4, 2 * size_);
        auto* fresh = static_cast<local_count_t*>(::operator new(capacity * sizeof(local_count_t)));
        if (size_ != 0)
            std::memcpy(fresh, data_, size_ * sizeof(local_count_t));
        ::operator delete(data_);
        data_ = fresh;
        capacity_ = capacity;
    }
    std::memmove(data_ + i + 1, data_ + i, (size_ - i) * sizeof(local_count_t));
    data_[i] = e;
    ++size_;
}

void local_counts::erase_at(std::uint32_t i)
{
    std::memmove(data_ + i, data_ + i + 1, (size_ - i - 1) * sizeof(local_count_t));
    --size_;
}

void local_counts::sort_and_merge(std::vector<local_count_t> v)
{
    const auto by_local = [](const local_count_t& a, const local_count_t& b) { return a.local < b.local; };
    if (!std::is_sorted(v.begin(), v.end(), by_local))
        std::stable_sort(v.begin(), v.end(), by_local);
    clear();
    for (std::size_t i = 0; i < v.size();) {
        local_count_t e{v[i].local, 0};
        for (; i < v.size() && v[i].local == e.local; ++i)
            e.count += v[i].count;
        if (e.count != 0) {
            // Appending keeps the order because v is sorted: (2,1), (0,1), (2,3) becomes (0,1),
            // (2,4) with threads_ 5.
            insert_at(size_, e);
            threads_ += e.count;
        }
    }
}

void local_counts::add(unsigned l, unsigned n)
{
    if (n == 0)
        return;
    // An index, not a pointer, since insert_at may replace the buffer.
    const auto i = static_cast<std::uint32_t>(lower(l) - data_);
    if (i < size_ && data_[i].local == l) {
        assert(data_[i].count <= std::numeric_limits<unsigned>::max() - n && "a local's thread count overflows");
        data_[i].count += n;
    } else {
        insert_at(i, {l, n});
    }
    threads_ += n;
}

void local_counts::remove(unsigned l, unsigned n)
{
    if (n == 0)
        return;
    const auto i = static_cast<std::uint32_t>(lower(l) - data_);
    assert(i < size_ && data_[i].local == l && data_[i].count >= n && "removing threads a local does not have");
    // Dropping the entry with its last thread keeps zero counts out.
    if (data_[i].count == n)
        erase_at(i);
    else
        data_[i].count -= n;
    threads_ -= n;
}

unsigned local_counts::remove_all(unsigned l)
{
    const auto i = static_cast<std::uint32_t>(lower(l) - data_);
    if (i == size_ || data_[i].local != l)
        return 0;
    // Read before erasing, which moves the next entry into this slot.
    const unsigned n = data_[i].count;
    erase_at(i);
    threads_ -= n;
    return n;
}

bool operator==(const local_counts& a, const local_counts& b)
{
    // Equal multisets have identical arrays, so comparing bytes suffices once the sizes match.
    return a.threads_ == b.threads_ && a.size_ == b.size_ &&
           (a.size_ == 0 || std::memcmp(a.data_, b.data_, a.size_ * sizeof(local_count_t)) == 0);
}

bool operator<=(const local_counts& a, const local_counts& b)
{
    if (a.threads_ > b.threads_ || a.size_ > b.size_)
        return false;
    auto j = b.begin();
    const auto je = b.end();
    for (const local_count_t& e : a) {
        while (j != je && j->local < e.local)
            ++j;
        if (j == je || j->local != e.local || j->count < e.count)
            return false;
        // The next local of a is strictly larger, so this entry cannot match again.
        ++j;
    }
    return true;
}

// The first entry where the two differ decides. With the same local, the
// list with fewer threads there goes on with a larger local or ends: it
// comes first exactly when it ends there.
bool operator<(const local_counts& a, const local_counts& b)
{
    const std::uint32_t n = std::min(a.size_, b.size_);
    for (std::uint32_t i = 0; i < n; ++i) {
        const local_count_t& x = a.data_[i];
        const local_count_t& y = b.data_[i];
        if (x.local != y.local)
            return x.local < y.local;
        if (x.count != y.count)
            return x.count < y.count ? i + 1 == a.size_ : i + 1 < b.size_;
    }
    return a.size_ < b.size_;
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
    // hash_step depends on order; the ascending walk gives equal multisets equal hashes.
    for (const local_count_t& e : s)
        h = hash_local_count(h, e.local, e.count);
    return h;
}

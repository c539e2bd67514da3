/*
 * Keeps a fixed table of file names that a signal handler can walk without locks or allocation. A
 * slot goes from free to filling to listed and back to free, and its atomic state decides when the
 * name buffer may be read. Removal unlinks listed names and leaves their slots listed.
 */
#include "io/pending_files.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int slot_count = 16; // the run writes at most a few files at once

enum slot_state_t : int { slot_free, slot_filling, slot_listed };

std::atomic<int> pending_states[slot_count];
char pending_names[slot_count][PATH_MAX];

static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the slots");

} // namespace

int register_pending_file(const std::string& path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < slot_count; ++i) {
        // Set afresh on each pass, because a failed exchange overwrites it with the slot's actual
        // state.
        int expected = slot_free;
        if (!pending_states[i].compare_exchange_strong(expected, slot_filling))
            continue;
        std::memcpy(pending_names[i], path.c_str(), path.size() + 1);
        // Listed only once the name and its terminator are copied, so the handler cannot unlink a
        // half-written path.
        pending_states[i].store(slot_listed);
        return i;
    }
    return -1;
}

void release_pending_file(int slot)
{
    if (slot >= 0 && slot < slot_count)
        pending_states[slot].store(slot_free);
}

void release_pending_path(const std::string& path)
{
    for (int i = 0; i < slot_count; ++i)
        if (pending_states[i].load() == slot_listed && path == pending_names[i])
            release_pending_file(i);
}

void remove_pending_files() noexcept
{
    for (int i = 0; i < slot_count; ++i)
        if (pending_states[i].load() == slot_listed)
            ::unlink(pending_names[i]);
}

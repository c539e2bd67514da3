/*
 * Makes two concurrent searches advance in epochs of counted work, so that the winner and the
 * moment the forward output reaches the handover list depend on work done, not on thread timing.
 * After start, each side calls barrier when an epoch's quota is used up and end when it finishes;
 * once both have reached an epoch, it is settled under mutex_.
 */
#include "run/lockstep.h"

#include "run/coordination.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <algorithm>
#include <memory>

lockstep_t lockstep;

namespace {

// An epoch's quotas as multiples of the first in 64ths: a sixteenth more
// than the epoch before (rounded down), up to 65,536 times the first.
constexpr std::uint64_t growth_one = 64;
constexpr std::uint64_t growth_cap = growth_one << 16;

// Rounding down makes epochs 0 to 5 yield 64, 68, 72, 76, 80 and 85. The last step can pass
// growth_cap, hence the final min.
std::uint64_t growth(std::uint64_t e)
{
    std::uint64_t g = growth_one;
    for (std::uint64_t i = 0; i < e && g < growth_cap; ++i)
        g += g / 16;
    return std::min(g, growth_cap);
}

} // namespace

std::uint64_t lockstep_t::quota(lockstep_side_t side, std::uint64_t e) const
{
    // Multiplying first keeps the fraction: a first quota of 100 gives 100 * 68 / 64 = 106 in
    // epoch 1. The product fits 64 bits while the first quota is below 2^42.
    return first_[index(side)] * growth(e) / growth_one;
}

void lockstep_t::start(bool on, std::uint64_t fw_quota, std::uint64_t bw_quota, mu_list* handover)
{
    on_ = on;
    // Growth only multiplies, so a quota of 0 would stay 0 in every epoch.
    first_[0] = std::max<std::uint64_t>(fw_quota, 1);
    first_[1] = std::max<std::uint64_t>(bw_quota, 1) * backward_iteration_parts;
    handover_ = handover;
    for (unsigned s = 0; s < 2; ++s) {
        quota_[s] = first_[s];
        count_[s] = arrived_[s] = end_epoch_[s] = 0;
        ended_[s] = decided_[s] = false;
    }
    published_ = 0;
    winner_.store(-1);
    statistics_[0].clear();
    statistics_[1].clear();
    fw_out_.take_all();
}

void lockstep_t::stop()
{
    fw_out_.take_all(); // pointers into the projection store, which owns them
    on_ = false;
}

void lockstep_t::wait_for_epoch(boost::unique_lock<boost::mutex>& lock, std::uint64_t e)
{
    // A limit or a signal ends the run without a verdict; the other search
    // stops at its next test, so nobody waits for it.
    while (!(settled(0, e) && settled(1, e)) && execution_state == exec_successful)
        changed_.timed_wait(lock, boost::posix_time::milliseconds(50));
}

void lockstep_t::settle(std::uint64_t e)
{
    // Both sides may settle the same epoch. The second must not take again, as fw_out_ may by then
    // hold entries that belong to the next one.
    if (published_ < e) {
        std::unique_ptr<mu_list::list_t> batch = fw_out_.take_all();
        handover_->append(*batch);
        published_ = e;
    }
    if (winner_.load() >= 0)
        return;
    int winner = -1;
    for (unsigned s = 0; s < 2 && winner < 0; ++s) // the forward search first: it wins a tie
        if (ended_[s] && decided_[s] && end_epoch_[s] == e)
            winner = static_cast<int>(s);
    if (winner == 0) {
        shared_fw_finised_first = true;
        shared_fw_done = true;
    } else if (winner == 1) {
        shared_bw_finised_first = true;
        shared_bw_done = true;
    }
    winner_.store(winner, std::memory_order_release);
}

bool lockstep_t::barrier(lockstep_side_t side)
{
    boost::unique_lock<boost::mutex> lock(mutex_);
    const unsigned s = index(side);
    const std::uint64_t e = ++arrived_[s];
    quota_[s] = quota(side, e);
    changed_.notify_all();
    wait_for_epoch(lock, e);
    // The wait also ends when the run is stopped, so the other side may not have arrived; the
    // epoch then stays unsettled.
    if (settled(1 - s, e))
        settle(e);
    changed_.notify_all();
    return winner_.load() < 0;
}

void lockstep_t::end(lockstep_side_t side, bool decided)
{
    if (!on_)
        return;
    boost::unique_lock<boost::mutex> lock(mutex_);
    const unsigned s = index(side);
    if (ended_[s])
        return;
    // Ending counts as reaching the next barrier: after 3 barriers the end falls in epoch 4.
    const std::uint64_t e = arrived_[s] + 1;
    ended_[s] = true;
    decided_[s] = decided;
    end_epoch_[s] = e;
    changed_.notify_all();
    // Only a search with a verdict waits, to learn who won; otherwise the other side can settle
    // the epoch when it arrives.
    if (decided)
        wait_for_epoch(lock, e);
    if (settled(1 - s, e))
        settle(e);
    changed_.notify_all();
}

void lockstep_t::keep_statistics(lockstep_side_t side, std::string text)
{
    const boost::lock_guard<boost::mutex> lock(mutex_);
    statistics_[index(side)] = std::move(text);
}

void lockstep_t::print_statistics(std::ostream& os)
{
    const boost::lock_guard<boost::mutex> lock(mutex_);
    // Forward text comes first whichever search ended first, and clearing keeps a second call from
    // repeating it.
    for (std::string& s : statistics_) {
        os << s;
        s.clear();
    }
    os.flush();
}

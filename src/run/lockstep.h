// The two concurrent searches in lockstep (--deterministic): they still run
// in parallel, but exchange what they hand over only at fixed points of
// work, so that each sees the other's results at the same moments on every
// run and any machine.
//
// Work is cut into epochs: in each, the forward search does its quota of
// iterations and the backward search its quota of iterations, where a query
// to the linear relaxation's solver counts as 1/256 of an iteration (on the
// medical nets a prune query takes about a hundredth of an iteration's
// time; counting it at all keeps an iteration that asks thousands from
// holding the forward search back alone). Epoch 0 has the quotas given at
// the start (FW:BW); each later epoch's are those of epoch 0 times a factor
// that grows by a sixteenth an epoch (rounded down in 64ths), up to 65,536,
// so that a long run passes few barriers while both sides keep the ratio
// of work asked for; a side that ends with a verdict waits for the other to
// finish its epoch, in a long run about a sixteenth of what that one did
// before. The quotas are a function of the epoch's number alone, never of
// time.
//
// Both wait for each other at the epoch's barrier. The forward search's new
// projections go into a list of its own during an epoch and move to the
// hand-over list at the barrier, while both wait; the backward search takes
// them from there in the next epoch. A search that ends (with a verdict or
// without one) ends its epoch there. When one ends with a verdict, the
// other finishes the same epoch before the outcome is settled: the search
// that decided in the earlier epoch wins, and in the same epoch the forward
// search does. The winner's done and finished-first flags (coordination.h)
// are set when the outcome is settled, before the other search passes the
// barrier, so that it stops there. A search that ends without a verdict (a
// forward search that blocked a successor, or one stopped by a limit or a
// signal) leaves the other to go on alone: its barriers no longer wait.
//
// Invariant: the state below changes only under `mutex_`, apart from each
// side's count and quota, which only its own search touches; an epoch's
// outcome is a function of the epochs in which the searches ended and
// whether they decided, never of the order in which the threads got there.
#pragma once

#include "core/lowerset.h"

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include <atomic>
#include <cstdint>
#include <ostream>
#include <string>

enum class lockstep_side_t { forward = 0, backward = 1 };

class lockstep_t
{
public:
    // The parts of work in a backward iteration; a solver query is one part.
    static constexpr unsigned backward_iteration_parts = 256;

    // Starts a run in lockstep (on) or free (off), with the first epoch's
    // quotas in iterations (at least 1 each).
    void start(bool on, std::uint64_t fw_quota, std::uint64_t bw_quota, mu_list* handover);
    // Ends the run; the searches must have ended.
    void stop();
    bool on() const { return on_; }

    // Where the forward search puts its new projections: its own list in
    // lockstep, the hand-over list otherwise.
    mu_list* forward_out(mu_list* handover) { return on_ ? &fw_out_ : handover; }

    // `parts` of work of `side` done: a forward iteration is one part, a
    // backward iteration `backward_iteration_parts` and a solver query of
    // the backward search one (the default). At the end of an epoch, waits
    // at the barrier. False when the search must stop: the other one has
    // won (from the barrier where that was settled on).
    bool tick(lockstep_side_t side, unsigned parts = 1)
    {
        if (!on_)
            return true;
        if (winner_.load(std::memory_order_acquire) >= 0)
            return false;
        const unsigned s = index(side);
        count_[s] += parts;
        if (count_[s] < quota_[s])
            return true;
        count_[s] = 0;
        return barrier(side);
    }

    // The quota in parts of `side` in epoch e (numbered from 0).
    std::uint64_t quota(lockstep_side_t side, std::uint64_t e) const;

    // `side` has ended, with a verdict (`decided`) or without one. With a
    // verdict, waits until the other search has finished the same epoch
    // and the outcome is settled. Only the first call of a side counts.
    void end(lockstep_side_t side, bool decided);

    // A search's statistics block, kept for the driver, which prints the
    // forward search's first and the backward search's next once both have
    // ended, so that the output's order does not depend on the threads.
    void keep_statistics(lockstep_side_t side, std::string text);
    void print_statistics(std::ostream& os);

private:
    static unsigned index(lockstep_side_t s) { return static_cast<unsigned>(s); }
    bool barrier(lockstep_side_t side);
    // Whether `side` has finished epoch e: it passed its end or ended.
    bool settled(unsigned side, std::uint64_t e) const { return arrived_[side] >= e || ended_[side]; }
    // Under the lock, once both have finished epoch e: the forward search's
    // projections of the epoch move to the hand-over list, and a verdict
    // reached in the epoch settles the winner.
    void settle(std::uint64_t e);
    // Waits under `lock` until both have finished epoch e, or the run ends.
    void wait_for_epoch(boost::unique_lock<boost::mutex>& lock, std::uint64_t e);

    bool on_ = false;
    std::uint64_t first_[2] = {1, 1}; // epoch 0's quotas in parts
    std::uint64_t quota_[2] = {1, 1}; // the current epoch's; each touched by its own search only
    std::uint64_t count_[2] = {0, 0}; // parts done in the epoch; likewise
    mu_list fw_out_;
    mu_list* handover_ = nullptr;

    boost::mutex mutex_;
    boost::condition_variable changed_;
    std::uint64_t arrived_[2] = {0, 0};   // epochs finished
    bool ended_[2] = {false, false};
    bool decided_[2] = {false, false};
    std::uint64_t end_epoch_[2] = {0, 0}; // the epoch a search ended in
    std::uint64_t published_ = 0;         // epochs whose projections moved
    std::atomic<int> winner_{-1};         // the side that won, once settled
    std::string statistics_[2];
};

// The lockstep of the run's concurrent stage.
extern lockstep_t lockstep;

// Ends a search's part in the lockstep without a verdict when it leaves by
// an exception, so that the other search never waits for it.
struct lockstep_exit_t {
    lockstep_side_t side;
    ~lockstep_exit_t() { lockstep.end(side, false); }
};

// How the relaxation learns that the run has ended: a stop predicate, asked
// after every simplex iteration of a solve (relax_lp.h), between the steps
// and within the loops of building a relaxation, and between the
// refinement's rounds (relaxation.h).
//
// Invariant: a relax_poll_t asks its predicate at most once per `period`
// units of work, so that asking stays a vanishing part of the loop; an
// empty predicate is never asked.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

// True when the work should end at once, without an answer.
typedef std::function<bool()> lp_stop_t;

// Thrown where a stop ended the building of a relaxation: there is no
// relaxation to ask then.
struct relax_stopped_t {};

class relax_poll_t
{
public:
    explicit relax_poll_t(const lp_stop_t& stop, std::uint64_t period = 1u << 14) : stop_(stop), period_(period) {}

    // Counts one unit; every `period` units asks, and throws relax_stopped_t
    // once the stop holds.
    void tick()
    {
        if (++done_ < period_)
            return;
        done_ = 0;
        if (stop_ && stop_())
            throw relax_stopped_t();
    }

private:
    const lp_stop_t& stop_;
    std::uint64_t period_;
    std::uint64_t done_ = 0;
};

// How the long loops of the libraries that cannot see the program's
// execution state (the readers, the translation, the checkers) learn that
// the work must end: a stop callback, asked once per so many units of work,
// and the exception that ends the work once it holds. kestrel passes one
// that reads its execution state (a limit ran out, a signal came),
// kestrel-check one that reads its own flag.
//
// Invariant: a stop_poll_t asks its callback at most once per `period`
// units of work, so that asking (a call and an atomic load) stays a
// vanishing part of the loop that ticks it; an empty callback is never
// asked and never stops.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

typedef std::function<bool()> stop_fn_t;

// Thrown where a stop callback ended the work. Not a std::exception, so
// that no handler of input errors or of a failed check takes it for one.
struct work_stopped_t {};

class stop_poll_t
{
public:
    explicit stop_poll_t(stop_fn_t stop, std::uint64_t period = 4096) : stop_(std::move(stop)), period_(period) {}

    // Counts `units` of work; once `period` have been done since the last
    // question, asks the callback and throws work_stopped_t when it holds.
    void tick(std::uint64_t units = 1)
    {
        done_ += units;
        if (done_ >= period_)
            ask();
    }

    // Asks the callback now (after a blocking call returned early, say).
    void ask()
    {
        done_ = 0;
        if (stop_ && stop_())
            throw work_stopped_t();
    }

    const stop_fn_t& callback() const { return stop_; }

private:
    stop_fn_t stop_;
    std::uint64_t period_;
    std::uint64_t done_ = 0;
};

// The status line for someone waiting at a terminal: once a run has lasted
// a few seconds, one line on standard error, rewritten every second, with
// the elapsed time, what the run does, the states of each search and the
// memory in use; it is cleared before the verdict. It appears only when
// standard error is a terminal and the run is not read by a script
// (--quiet, --json -), so that scripts and logs see no change.
//
// Invariant: while the line is shown, nothing else is written after it on
// its terminal line. Whatever the C++ streams write first clears it: for
// the time the line is enabled, standard output (when it is a terminal),
// standard error and the log channels write through a buffer that clears
// it. The buffers are swapped before any engine thread starts and put back
// after all have ended; the signal handler clears the line before its own
// messages.
#pragma once

struct run_settings_t;

// Whether a run with these settings shows the status line.
bool status_line_wanted(const run_settings_t& settings);

// Shows the status line while it lives (when wanted): the constructor
// starts the thread that draws it, the destructor (or `stop`) ends it and
// clears the line. One at a time, on the main thread.
class status_line_t
{
public:
    explicit status_line_t(const run_settings_t& settings);
    ~status_line_t();
    status_line_t(const status_line_t&) = delete;
    status_line_t& operator=(const status_line_t&) = delete;

    void stop();

private:
    bool running_ = false;
};

// What the run does now, a string literal ("searching", "finding evidence").
void set_status_phase(const char* phase);

// Clears the line if it is shown. Async-signal-safe (the handler).
void clear_status_line() noexcept;

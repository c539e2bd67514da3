// Resource limits: the CPU-time and virtual-memory soft limits of the
// command line, their lifting once hit, and the memory monitor that samples
// the peak process size. The signal handler that turns the limits' signals
// into an orderly end is the program's (cli/signals.h).
//
// Lifting a limit and `say_on_stderr` are async-signal-safe, for the
// handler. Hard limits are never touched.
#pragma once

#include <cstdint>
#include <string>

// Sets the soft CPU-time limit to `seconds` and confirms it on standard
// output (unless `confirm` is false: the contest's output holds answer
// lines only); throws std::logic_error when the limit cannot be read or set.
void set_cpu_limit(unsigned seconds, bool confirm = true);
// Sets the soft address-space limit to `megabytes` MiB, likewise, and keeps
// the C library to one malloc arena below `shared_arena_below_mb`, to one
// per engine thread above it (see set_mem_limit).
void set_mem_limit(unsigned megabytes, bool confirm = true);
constexpr unsigned shared_arena_below_mb = 1024;

// Writes `text` to standard error at once with write(2) (async-signal-safe).
void say_on_stderr(const char* text);

// Lift a soft limit to unlimited once it has been hit. Failures are reported
// on standard error and otherwise ignored. `lift_cpu_limit` runs inside the
// signal handler and is async-signal-safe.
void lift_mem_limit();
void lift_cpu_limit();

// Thread body: every `interval_ms` milliseconds raise `max_mem_used` to the
// current process size in MiB; returns at once when the interval is 0. Ends
// when the thread is interrupted (the sleep is an interruption point).
void monitor_mem_usage(unsigned interval_ms);

// Total program size in pages from /proc/<pid>/statm; 0 when unreadable.
std::uint64_t memReadStat();
// The first number of a statm-like file; 0 when it cannot be opened or holds
// no number.
std::uint64_t read_first_number(const std::string& path);

// Resource limits and interruption: the CPU-time and virtual-memory soft
// limits of the command line, the handler that turns SIGINT and SIGXCPU into
// an orderly end, and the memory monitor that samples the peak process size.
//
// The handler is async-signal-safe: it touches only lock-free atomics
// (`first_interrupt`, `execution_state`, `max_fw_width`), writes with
// write(2) to standard error, and leaves with _exit. Hard limits are never
// touched.
#pragma once

#include <cstdint>
#include <string>

// Sets the soft CPU-time limit to `seconds` and confirms it on standard
// output; throws std::logic_error when the limit cannot be read or set.
void set_cpu_limit(unsigned seconds);
// Sets the soft address-space limit to `megabytes` MiB, likewise, and keeps
// the C library to one malloc arena (see set_mem_limit).
void set_mem_limit(unsigned megabytes);

// Lift a soft limit to unlimited once it has been hit. Failures are reported
// on standard error and otherwise ignored. `lift_cpu_limit` runs inside the
// signal handler and is async-signal-safe.
void lift_mem_limit();
void lift_cpu_limit();

// Installs `catcher` for SIGINT, SIGXCPU and SIGTERM on an 81920-byte
// alternate stack (once per process) and confirms it on standard output;
// ends the process with status 3 when any step fails.
void installSignalHandler();
// The same without the confirmation: `main` calls it before the command line
// is read, so that a time limit running out while the input is read, or a
// SIGTERM then, ends the run in order too.
void install_signal_handlers_early();

// First SIGINT: stop the forward search and say what that does in the
// stage that runs (interrupt_report.h); first SIGXCPU: lift the CPU limit
// and set the execution state to TIMEOUT; first SIGTERM: set the execution
// state to INTERRUPTED, which stops both engines and ends the run without a
// verdict and with status 5; any second signal: remove the temporary
// files, write the report and final line of an interrupted run, exit
// status 5 at once; any other signal: exit status 7.
void catcher(int sig);

// Thread body: every `interval_ms` milliseconds raise `max_mem_used` to the
// current process size in MiB; returns at once when the interval is 0. Ends
// when the thread is interrupted (the sleep is an interruption point).
void monitor_mem_usage(unsigned interval_ms);

// Total program size in pages from /proc/<pid>/statm; 0 when unreadable.
std::uint64_t memReadStat();
// The first number of a statm-like file; 0 when it cannot be opened or holds
// no number.
std::uint64_t read_first_number(const std::string& path);

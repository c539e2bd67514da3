// The handler that turns SIGINT, SIGXCPU and the termination signals
// (SIGTERM, SIGHUP, SIGALRM, SIGUSR1, SIGUSR2) into an orderly end of the
// run, and its installation; SIGPIPE is ignored, so that a reader that went
// away only makes the writes to its pipe fail.
//
// The handler is async-signal-safe: it touches only lock-free atomics
// (`first_interrupt`, `execution_state`, `max_fw_width`), writes with
// write(2) to standard error, and leaves with _exit.
#pragma once

#include <atomic>

// Installs `catcher` for SIGINT, SIGXCPU and the termination signals on an 81920-byte
// alternate stack (once per process) and confirms it on standard output;
// ends the process with status 3 when any step fails.
void installSignalHandler();
// The same without the confirmation: `main` calls it before the command line
// is read, so that a time limit running out while the input is read, or a
// SIGTERM then, ends the run in order too.
void install_signal_handlers_early();

// First SIGINT: stop the forward search and say what that does in the
// stage that runs (interrupt_report.h); SIGXCPU: lift the CPU limit and set
// the execution state to TIMEOUT, also after a first SIGINT (a limit is no
// second interrupt); a first termination signal: set the execution state to
// INTERRUPTED, which stops both engines and ends the run without a verdict
// and with status 5; any second SIGINT or termination signal: remove the
// temporary files, write the report and final line of an interrupted run,
// exit status 5 at once; any other signal: exit status 7.
void catcher(int sig);

// Whether `sig` is one of the termination signals.
bool is_termination(int sig);
// "SIGTERM" and so on. Async-signal-safe.
const char* signal_name(int sig) noexcept;
// The termination signal that ended the run (0: none).
extern std::atomic<int> terminating_signal;
// "terminated by SIGHUP; no verdict", naming that signal.
const char* termination_line() noexcept;

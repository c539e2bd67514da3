#include "cli/signals.h"

#include "cli/interrupt_report.h"
#include "cli/status_line.h"
#include "run/coordination.h"
#include "run/exit_status.h"
#include "run/limits.h"
#include "run/settings.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::size_t signal_stack_size = 81920;

} // namespace

// The signals that ask the run to end: what batch runners, terminals and
// timers send. Each ends the run as SIGTERM does.
bool is_termination(int sig)
{
    return sig == SIGTERM || sig == SIGHUP || sig == SIGALRM || sig == SIGUSR1 || sig == SIGUSR2;
}

const char* signal_name(int sig) noexcept
{
    switch (sig) {
    case SIGINT:
        return "SIGINT";
    case SIGXCPU:
        return "SIGXCPU";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    case SIGALRM:
        return "SIGALRM";
    case SIGUSR1:
        return "SIGUSR1";
    case SIGUSR2:
        return "SIGUSR2";
    default:
        return "an unknown signal";
    }
}

std::atomic<int> terminating_signal{0};

const char* termination_line() noexcept
{
    switch (terminating_signal.load()) {
    case SIGHUP:
        return "terminated by SIGHUP; no verdict";
    case SIGALRM:
        return "terminated by SIGALRM; no verdict";
    case SIGUSR1:
        return "terminated by SIGUSR1; no verdict";
    case SIGUSR2:
        return "terminated by SIGUSR2; no verdict";
    default:
        return "terminated by SIGTERM; no verdict";
    }
}

namespace {

// The CPU limit ran out: lift it, so that the run can end in order, and
// let every engine end with TIMEOUT. A run already asked to end by a
// signal keeps that outcome.
void cpu_limit_reached()
{
    lift_cpu_limit();
    int running = exec_successful;
    if (execution_state.compare_exchange_strong(running, exec_timeout))
        say_on_stderr("time limit disabled; execution state changed to TIMEOUT\n");
    else
        say_on_stderr("time limit disabled\n");
}

} // namespace

void catcher(int sig)
{
    // The kernel may send the CPU-limit signal again before the first one
    // has lifted the limit (another thread was running): that is the same
    // limit, not a second interrupt.
    if (sig == SIGXCPU && execution_state.load() == exec_timeout)
        return;
    clear_status_line();
    say_on_stderr("Interrupted by signal ");
    if (sig != SIGINT && sig != SIGXCPU && !is_termination(sig)) {
        say_on_stderr("unknown signal, terminate\n");
        _exit(exit_unexpected_signal);
    }
    say_on_stderr(signal_name(sig));
    say_on_stderr("\n");
    // A limit is no interrupt: after a Ctrl-C the run still ends in its
    // limit's orderly way (TIMEOUT), not as a second interrupt.
    if (sig == SIGXCPU && !first_interrupt.load()) {
        cpu_limit_reached();
        return;
    }
    if (!first_interrupt.load()) {
        say_on_stderr("second interrupt; terminate\n");
        finish_interrupted_run();
        _exit(exit_terminated);
    }
    first_interrupt = false;
    say_on_stderr("first interrupt\n");
    if (sig == SIGINT) {
        // A width bound of 1 blocks every further forward successor, so the
        // forward work set drains and the search ends without claiming done.
        max_fw_width = 1;
        say_on_stderr("stopping oracle\n");
        say_on_stderr(first_interrupt_note());
    } else if (sig == SIGXCPU) {
        cpu_limit_reached();
    } else {
        // Both engines end at their next test of the execution state; the
        // driver then ends the run without a verdict, with status 5.
        terminating_signal = sig;
        max_fw_width = 1;
        execution_state = exec_interrupted;
        say_on_stderr("terminating: both searches stop, no verdict\n");
    }
}

namespace {

// Installs `catcher` once per process; a failure ends the process with 3.
void install_catcher()
{
    static bool installed = false;
    if (installed)
        return;
    static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
                      std::atomic<unsigned>::is_always_lock_free,
                  "the signal handler needs lock-free atomics");
    // Kept for the life of the process: the handler may run at any time.
    static void* stack_memory = nullptr;
    stack_memory = std::malloc(signal_stack_size);
    if (stack_memory == nullptr) {
        std::cerr << "Could not allocate signal stack context" << std::endl;
        std::exit(exit_handler_failed);
    }
    stack_t stack;
    std::memset(&stack, 0, sizeof stack);
    stack.ss_sp = stack_memory;
    stack.ss_size = signal_stack_size;
    stack.ss_flags = 0;
    if (sigaltstack(&stack, nullptr) != 0) {
        std::cerr << "Could install signal stack context" << std::endl;
        std::exit(exit_handler_failed);
    }
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = catcher;
    action.sa_flags = SA_ONSTACK;
    sigfillset(&action.sa_mask);
    for (const int sig : {SIGXCPU, SIGINT, SIGTERM, SIGHUP, SIGALRM, SIGUSR1, SIGUSR2})
        if (sigaction(sig, &action, nullptr) != 0) {
            std::cerr << "Could not install " << signal_name(sig) << " signal handler" << std::endl;
            std::exit(exit_handler_failed);
        }
    // A reader that went away (`kestrel ... | head`) makes writes to that
    // pipe fail instead of ending the process: the run goes on to its end,
    // and the other outputs and the JSON report are still written.
    struct sigaction ignore;
    std::memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    if (sigaction(SIGPIPE, &ignore, nullptr) != 0) {
        std::cerr << "Could not ignore SIGPIPE" << std::endl;
        std::exit(exit_handler_failed);
    }
    installed = true;
}

} // namespace

void install_signal_handlers_early() { install_catcher(); }

void installSignalHandler()
{
    install_catcher();
    std::cout << "Signal stack context installed" << std::endl;
    std::cout << "Interrupt handlers installed" << std::endl;
}


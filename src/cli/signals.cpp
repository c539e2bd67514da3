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

void catcher(int sig)
{
    // The kernel may send the CPU-limit signal again before the first one
    // has lifted the limit (another thread was running): that is the same
    // limit, not a second interrupt.
    if (sig == SIGXCPU && execution_state.load() == exec_timeout)
        return;
    clear_status_line();
    say_on_stderr("Interrupted by signal ");
    if (sig != SIGINT && sig != SIGXCPU && sig != SIGTERM) {
        say_on_stderr("unknown signal, terminate\n");
        _exit(exit_unexpected_signal);
    }
    say_on_stderr(sig == SIGINT ? "SIGINT\n" : sig == SIGXCPU ? "SIGXCPU\n" : "SIGTERM\n");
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
        lift_cpu_limit();
        execution_state = exec_timeout;
        say_on_stderr("time limit disabled; execution state changed to TIMEOUT\n");
    } else {
        // Both engines end at their next test of the execution state; the
        // driver then ends the run without a verdict, with status 5.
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
    for (const auto& [sig, name] : {std::pair{SIGXCPU, "SIGXCPU"}, {SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}})
        if (sigaction(sig, &action, nullptr) != 0) {
            std::cerr << "Could not install " << name << " signal handler" << std::endl;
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


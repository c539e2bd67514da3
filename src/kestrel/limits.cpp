#include "kestrel/limits.h"

#include "kestrel/exit_status.h"
#include "kestrel/coordination.h"
#include "kestrel/interrupt_report.h"
#include "kestrel/settings.h"
#include "kestrel/status_line.h"

#include <boost/thread/thread.hpp>
#include <csignal>
#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr std::size_t signal_stack_size = 81920;

// Unbuffered write of a literal to standard error (async-signal-safe).
void say(const char* text)
{
    const std::size_t n = std::strlen(text);
    ssize_t ignored = ::write(STDERR_FILENO, text, n);
    (void)ignored;
}

void set_soft_limit(int resource, rlim_t value, const char* name, const char* confirmation)
{
    rlimit lim;
    if (getrlimit(resource, &lim) != 0)
        throw std::logic_error(std::string("could not get softlimit for ") + name);
    lim.rlim_cur = value;
    if (setrlimit(resource, &lim) != 0)
        throw std::logic_error(std::string("could not set softlimit for ") + name);
    std::cout << confirmation << std::endl;
}

// Async-signal-safe: only getrlimit/setrlimit and write(2).
void lift_soft_limit(int resource, const char* get_failed, const char* set_failed)
{
    rlimit lim;
    if (getrlimit(resource, &lim) != 0) {
        say(get_failed);
        lim.rlim_max = RLIM_INFINITY;
    }
    lim.rlim_cur = RLIM_INFINITY;
    if (setrlimit(resource, &lim) != 0)
        say(set_failed);
}

} // namespace

void set_cpu_limit(unsigned seconds)
{
    set_soft_limit(RLIMIT_CPU, static_cast<rlim_t>(seconds), "RLIMIT_CPU", "successfully set CPU time limit");
}

void set_mem_limit(unsigned megabytes)
{
    // Under an address-space limit, one malloc arena for all threads: the C
    // library otherwise reserves 64 MB of address space per thread arena,
    // which a small limit cannot grant although the search needs little.
    mallopt(M_ARENA_MAX, 1);
    set_soft_limit(RLIMIT_AS, static_cast<rlim_t>(megabytes) * 1048576u, "RLIMIT_AS",
                   "successfully set softlimit for the process's virtual memory");
}

void lift_mem_limit()
{
    lift_soft_limit(RLIMIT_AS, "could not get softlimit for RLIMIT_AS\n", "could not set softlimit for RLIMIT_AS\n");
}

void lift_cpu_limit()
{
    lift_soft_limit(RLIMIT_CPU, "could not get softlimit for RLIMIT_CPU\n",
                    "could not set softlimit for RLIMIT_CPU\n");
}

void catcher(int sig)
{
    // The kernel may send the CPU-limit signal again before the first one
    // has lifted the limit (another thread was running): that is the same
    // limit, not a second interrupt.
    if (sig == SIGXCPU && execution_state.load() == exec_timeout)
        return;
    clear_status_line();
    say("Interrupted by signal ");
    if (sig != SIGINT && sig != SIGXCPU && sig != SIGTERM) {
        say("unknown signal, terminate\n");
        _exit(exit_unexpected_signal);
    }
    say(sig == SIGINT ? "SIGINT\n" : sig == SIGXCPU ? "SIGXCPU\n" : "SIGTERM\n");
    if (!first_interrupt.load()) {
        say("second interrupt; terminate\n");
        finish_interrupted_run();
        _exit(exit_terminated);
    }
    first_interrupt = false;
    say("first interrupt\n");
    if (sig == SIGINT) {
        // A width bound of 1 blocks every further forward successor, so the
        // forward work set drains and the search ends without claiming done.
        max_fw_width = 1;
        say("stopping oracle\n");
        say(first_interrupt_note());
    } else if (sig == SIGXCPU) {
        lift_cpu_limit();
        execution_state = exec_timeout;
        say("time limit disabled; execution state changed to TIMEOUT\n");
    } else {
        // Both engines end at their next test of the execution state; the
        // driver then ends the run without a verdict, with status 5.
        max_fw_width = 1;
        execution_state = exec_interrupted;
        say("terminating: both searches stop, no verdict\n");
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

std::uint64_t read_first_number(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return 0;
    unsigned long long value = 0;
    const int matched = std::fscanf(f, "%llu", &value);
    std::fclose(f);
    return matched == 1 ? value : 0;
}

std::uint64_t memReadStat()
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/statm", static_cast<int>(getpid()));
    return read_first_number(path);
}

void monitor_mem_usage(unsigned interval_ms)
{
    if (interval_ms == 0)
        return;
    const std::uint64_t page_size = static_cast<std::uint64_t>(getpagesize());
    for (;;) {
        boost::this_thread::sleep(boost::get_system_time() + boost::posix_time::milliseconds(interval_ms));
        const std::uint64_t mb = (memReadStat() * page_size) >> 20;
        if (mb > max_mem_used)
            max_mem_used = mb;
    }
}

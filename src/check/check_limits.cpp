/*
 * Reads the two limit options and turns signals and the CPU limit into one recorded signal number
 * that loops can poll. start_check_limits stores the limits and the program's name, installs
 * on_signal and only then lowers the limits, so the handler is in place before a limit can strike.
 * After that on_signal writes first_signal, check_must_stop reads it, and check_stop_reason puts
 * it into words with the stored limits.
 */
#include "check/check_limits.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

namespace {

std::atomic<int> first_signal{0}; // the first signal that came; 0: none
std::atomic<bool> at_once{false};
std::atomic<void (*)() noexcept> exit_cleanup{nullptr};
const char* program_name = "kestrel-check";
check_limits_t limits_set;

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
                  std::atomic<void (*)() noexcept>::is_always_lock_free,
              "the signal handler needs lock-free atomics");

const int handled_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGALRM, SIGXCPU};

const char* signal_name(int sig)
{
    switch (sig) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    case SIGALRM:
        return "SIGALRM";
    default:
        return "SIGXCPU";
    }
}

void say(const char* text)
{
    const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

// Async-signal-safe: the first signal is recorded for the loops to stop;
// a second one, or any while the work asks no stop callback, ends the
// program here.
void on_signal(int sig)
{
    int none = 0;
    // The exchange succeeds only while first_signal is 0 and then leaves `none` at 0; when it
    // fails, `none` receives the earlier signal, which the last message below relies on.
    if (first_signal.compare_exchange_strong(none, sig) && !at_once.load())
        return;
    if (void (*cleanup)() noexcept = exit_cleanup.load())
        cleanup();
    say(program_name);
    say(": no answer: ");
    if (sig == SIGXCPU)
        say("the time limit ran out");
    else {
        say("stopped by ");
        say(signal_name(sig));
    }
    // A first signal under at_once gets a bare newline; otherwise an earlier signal was already
    // recorded, and the text says that it did not stop the check.
    say(at_once.load() && none == 0 ? "\n" : " (the check did not stop at the first signal)\n");
    ::_exit(check_exit_stopped);
}

// A non-negative decimal number below 2^32.
bool limit_value(const std::string& text, unsigned& out)
{
    // At most ten digits keep std::stoull from overflowing; 4294967295 passes, while 4294967296
    // also has ten digits and falls to the test below.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long long v = std::stoull(text);
    if (v > 0xffffffffull)
        return false;
    out = static_cast<unsigned>(v);
    return true;
}

void set_soft_limit(int resource, rlim_t value, const char* name)
{
    rlimit lim;
    if (getrlimit(resource, &lim) != 0)
        throw std::runtime_error(std::string("cannot read the ") + name);
    // setrlimit refuses a soft limit above the hard one, so the value is cut down to it: 300 under
    // a hard limit of 100 becomes 100.
    lim.rlim_cur = lim.rlim_max == RLIM_INFINITY || value < lim.rlim_max ? value : lim.rlim_max;
    if (setrlimit(resource, &lim) != 0)
        throw std::runtime_error(std::string("cannot set the ") + name);
}

} // namespace

std::vector<std::string> take_limit_options(const std::vector<std::string>& args, check_limits_t& limits)
{
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool time = a == "-t" || a == "--time-limit" || a.rfind("--time-limit=", 0) == 0;
        const bool memory = a == "-m" || a == "--mem-limit" || a.rfind("--mem-limit=", 0) == 0;
        if (!time && !memory) {
            rest.push_back(a);
            continue;
        }
        const std::size_t eq = a.find('=');
        const char* const option = time ? "--time-limit" : "--mem-limit";
        if (eq == std::string::npos && i + 1 == args.size())
            throw std::invalid_argument(std::string(option) + " needs a value");
        // ++i consumes the argument that holds the value, so it does not land in `rest`; the test
        // above made sure it exists.
        const std::string value = eq != std::string::npos ? a.substr(eq + 1) : args[++i];
        if (!limit_value(value, time ? limits.time_limit : limits.mem_limit))
            throw std::invalid_argument(std::string("invalid ") + option + " \"" + value +
                                        "\" (a non-negative number; 0: none)");
    }
    return rest;
}

void start_check_limits(const check_limits_t& limits, const char* program)
{
    program_name = program;
    limits_set = limits;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = on_signal;
    // With a full mask, other blockable signals wait until the handler returns, so a second one
    // does not interrupt it halfway.
    sigfillset(&action.sa_mask);
    // No SA_RESTART: a read that waits for input returns, and its loop asks
    // the stop callback.
    for (const int sig : handled_signals)
        if (sigaction(sig, &action, nullptr) != 0)
            throw std::runtime_error(std::string("cannot install the handler of ") + signal_name(sig));
    if (limits.time_limit != 0)
        set_soft_limit(RLIMIT_CPU, limits.time_limit, "CPU time limit");
    // The cast has to come before the shift: 4096 MiB shifted by 20 is 2^32 bytes, which a 32-bit
    // unsigned would wrap to 0.
    if (limits.mem_limit != 0)
        set_soft_limit(RLIMIT_AS, static_cast<rlim_t>(limits.mem_limit) << 20, "memory limit");
}

// Relaxed order is enough, since the callers learn only that a signal came and read no data
// published along with it.
bool check_must_stop() { return first_signal.load(std::memory_order_relaxed) != 0; }

std::string check_stop_reason(bool memory)
{
    if (memory)
        return limits_set.mem_limit != 0
                   ? "the memory limit of " + std::to_string(limits_set.mem_limit) + " MB was reached"
                   : "memory ran out";
    const int sig = first_signal.load();
    // SIGXCPU can also come from a CPU limit inherited from the parent process, without the option
    // given; hence the second wording.
    if (sig == SIGXCPU)
        return limits_set.time_limit != 0 ? "the time limit of " + std::to_string(limits_set.time_limit) + " s ran out"
                                          : "the CPU time limit ran out (SIGXCPU)";
    if (sig == SIGINT)
        return "interrupted by SIGINT";
    return std::string(sig == SIGTERM ? "terminated" : "stopped") + " by " + signal_name(sig);
}

void set_stop_at_once(bool on) { at_once = on; }

void set_exit_cleanup(void (*cleanup)() noexcept) { exit_cleanup = cleanup; }

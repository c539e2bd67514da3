// kestrel-check's own limits and signals. `-t/--time-limit SECONDS` (CPU
// time) and `-m/--mem-limit MB` (virtual memory) mean what they mean for
// kestrel. SIGINT, SIGTERM, SIGHUP, SIGALRM and SIGXCPU (the time limit)
// record what came; the checks' stop callback (`check_must_stop`) then
// holds, their loops stop, and the program ends with a message saying what
// stopped it and exit status 3: no answer. Memory that runs short
// (std::bad_alloc) ends it alike.
//
// A second signal, or the time limit's next SIGXCPU a second of CPU later
// (the limit is not lifted), means the loops did not stop: the handler ends
// the program at once, and so does any signal while work runs that asks no
// stop callback (`set_stop_at_once`). Before it does, it calls the cleanup
// given to `set_exit_cleanup` (the program's: the removal of the temporary
// files of the outputs being written).
//
// The handler is async-signal-safe: lock-free atomics, write(2), the
// cleanup (async-signal-safe itself) and _exit, nothing else.
#pragma once

#include <string>
#include <vector>

// The exit status of a check that a limit or a signal stopped.
constexpr int check_exit_stopped = 3;

struct check_limits_t {
    unsigned time_limit = 0; // CPU seconds; 0: none
    unsigned mem_limit = 0;  // MiB of address space; 0: none
};

// The arguments without the limit options ("-t N", "--time-limit N",
// "--time-limit=N", and the same for -m), the others in their order.
// Throws std::invalid_argument naming the option when its value is missing
// or no non-negative number.
std::vector<std::string> take_limit_options(const std::vector<std::string>& args, check_limits_t& limits);

// Installs the handler for the five signals and sets the soft limits;
// `program` (kept, as argv[0] is) names the program in the handler's
// messages. Throws std::runtime_error when either step fails.
void start_check_limits(const check_limits_t& limits, const char* program);

// The stop callback of every check: true once a signal came or the time
// limit ran out.
bool check_must_stop();

// What stopped the check, for the last message: "terminated by SIGTERM",
// "the time limit of 5 s ran out", "the memory limit of 256 MB was
// reached" (with `memory` true: a std::bad_alloc was caught).
std::string check_stop_reason(bool memory);

// While true, a signal ends the program at once (the work that runs does
// not ask `check_must_stop`).
void set_stop_at_once(bool at_once);

// What the handler calls before it ends the program at once; it must be
// async-signal-safe. Null: nothing.
void set_exit_cleanup(void (*cleanup)() noexcept);

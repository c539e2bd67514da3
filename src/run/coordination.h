// How the two engines report their outcome, learn that the other one has
// finished, and decide which finished first; what they hand over to the
// evidence search; plus the execution state that limits and memory
// exhaustion set. Flags are atomics with plain loads and stores; the
// finished-first decision is taken under `shared_cout_mutex`, so at most one
// engine finishes first.
#pragma once

#include "evidence/handover.h"

#include <atomic>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <cstdint>

// exec_interrupted: a SIGTERM asked the run to end (no verdict, status 5).
enum execution_state_t {
    exec_successful = 0,
    exec_timeout = 1,
    exec_memout = 2,
    exec_unknown = 3,
    exec_interrupted = 4
};

extern std::atomic<bool> fw_safe;  // false once the forward search covered the target
extern std::atomic<bool> bw_safe;  // false once the backward search showed the target coverable
extern std::atomic<bool> shared_fw_done;
extern std::atomic<bool> shared_bw_done;
extern std::atomic<bool> shared_fw_finised_first;
extern std::atomic<bool> shared_bw_finised_first;
extern boost::posix_time::ptime finish_time; // written only by the engine that finished first

// What the engines know for the evidence of their verdict: each engine
// clears and fills its own members while it runs; the driver sets `keep`
// before and reads the rest after they have ended.
extern evidence_handover_t evidence_handover;

extern std::atomic<int> execution_state; // execution_state_t; non-zero makes both engines end
extern std::atomic<bool> first_interrupt;
extern std::uint64_t max_mem_used; // peak virtual memory in megabytes (memory monitor)

// Thrown where a limit or SIGTERM ends work before the engines start (the
// reader); not a std::exception, so that no error handler takes it for an
// input error.
struct run_stopped_t {};

// Whether the run must end: a limit ran out, memory ran short or SIGTERM
// came (the execution state is no longer successful). The stop callback of
// the long loops outside the engines (one atomic load).
bool run_must_stop();

// Resets the flags of both engines before a concurrent run.
void reset_coordination();

// Text of an execution state: "SUCCESSFUL", "TIMEOUT", "MEMOUT", "UNKNOWN",
// "INTERRUPTED".
const char* execution_state_name(int state);

/*
 * Holds the process-wide state through which the engines and the rest of the run signal each
 * other. Between concurrent runs reset_coordination restores the engine flags only; the execution
 * state stays, so a limit that has already struck still counts.
 */
#include "run/coordination.h"

std::atomic<bool> fw_safe(true);
std::atomic<bool> bw_safe(true);
std::atomic<bool> shared_fw_done(false);
std::atomic<bool> shared_bw_done(false);
std::atomic<bool> shared_fw_finised_first(false);
std::atomic<bool> shared_bw_finised_first(false);
boost::posix_time::ptime finish_time;
evidence_handover_t evidence_handover;

std::atomic<int> execution_state(exec_successful);
std::atomic<bool> first_interrupt(true);
std::uint64_t max_mem_used = 0;

// Relaxed order is enough to notice a stop, but seeing one makes no other data of the setting
// thread visible.
bool run_must_stop() { return execution_state.load(std::memory_order_relaxed) != exec_successful; }

void reset_coordination()
{
    shared_fw_done = false;
    fw_safe = true;
    shared_bw_done = false;
    bw_safe = true;
    shared_fw_finised_first = false;
    shared_bw_finised_first = false;
}

const char* execution_state_name(int state)
{
    switch (state) {
    case exec_successful:
        return "SUCCESSFUL";
    case exec_timeout:
        return "TIMEOUT";
    case exec_memout:
        return "MEMOUT";
    case exec_interrupted:
        return "INTERRUPTED";
    default:
        return "UNKNOWN";
    }
}

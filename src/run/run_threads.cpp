#include "run/run_threads.h"

#include "core/types.h"
#include "run/coordination.h"
#include "run/limits.h"

#include <iostream>

void end_run_out_of_memory(const char* message)
{
    lift_mem_limit();
    // One write, so that two engines reaching the limit at once never
    // print into each other's line.
    std::cerr << fatal(message) + "\n" << std::flush;
    int expected = exec_successful;
    execution_state.compare_exchange_strong(expected, exec_memout);
}

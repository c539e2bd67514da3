// One coverability question asked of kestrel's engines in a child process
// of its own: the engines keep global state (the loaded net, the execution
// state, the counters), so each question gets a fresh copy of the program
// by fork(2), runs the engines as `kestrel file.spec --witness --check`
// would, writes its evidence and then its verdict to a pipe (the witness
// file is the pipe's /dev/fd/N, which the output files write in place, so
// no file is ever left behind) and ends with _exit. The parent reads the
// pipe while it waits, kills the child (SIGKILL) once its time is over or
// the parent must stop, and reaps it in every case; a child whose parent
// dies is killed by the kernel (PR_SET_PDEATHSIG).
//
// Invariant: when run_search_child returns, the child has been reaped and
// both ends of its pipe are closed.
#pragma once

#include "petri/petri_net.h"

#include <functional>
#include <string>

struct search_child_limits_t {
    unsigned seconds = 1;   // the child's wall-clock limit (whole seconds, at least 1)
    double kill_after = 2;  // seconds from the start after which the parent kills it
    unsigned memory_mb = 0; // the child's address-space limit; 0: the one it inherits
};

struct search_child_result_t {
    enum status_t { none, safe, unsafe } status = none;
    std::string decided_by; // "forward", "backward" or "relaxation" with a verdict
    std::string evidence;   // a net certificate (safe) or a net witness (unsafe)
    std::string why;        // without a verdict: why not
};

// Asks the engines whether a cone of `net` can be covered, within `limits`;
// `stop` is asked while the child runs and kills it when it holds.
search_child_result_t run_search_child(const petri_net_t& search_net, const std::string& name,
                                       const search_child_limits_t& limits, const std::function<bool()>& stop);

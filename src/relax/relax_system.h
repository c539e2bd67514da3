// The system as the relaxation reads it: shared and local states, the moves
// between thread states, and the initial state. It is a plain description,
// filled by whoever holds the system (the engines' net, or a .tts file read
// for evidence), so that the relaxation depends on neither.
//
// Invariant: every move's shared states are below S and its locals below L;
// `i_shared` < S and `i_local` < L; `free_locals` are below L.
#pragma once

#include <cstdint>
#include <vector>

enum class relax_kind_t { thread, broadcast, spawn };

struct relax_move_t {
    unsigned s1 = 0, l1 = 0, s2 = 0, l2 = 0;
    relax_kind_t kind = relax_kind_t::thread;
};

struct relax_system_t {
    unsigned S = 0, L = 0;
    std::vector<relax_move_t> moves;
    unsigned i_shared = 0, i_local = 0;
    bool single = false; // one initial thread instead of any number
    // Locals that start with any number of threads besides the initial one
    // (the engines' pool of threads not yet spawned).
    std::vector<unsigned> free_locals;
    // Shared states that targets are asked on: never contracted into a
    // chain (relax_chains.h), so that the contracted programs hold them.
    std::vector<unsigned> target_shared;
};

// Threads of a state in one local; a bare local is one thread.
struct relax_threads_t {
    unsigned local = 0;
    std::uint64_t threads = 1;
    relax_threads_t(unsigned l, std::uint64_t n = 1) : local(l), threads(n) {} // NOLINT: one thread by default
};

// A state to cover: a shared state and the number of threads per local.
struct relax_target_t {
    unsigned shared = 0;
    std::vector<relax_threads_t> locals; // any order; the threads of a local that repeats add up
};

// The locals of a global state as the evidence searches use them: threads
// per local (check/thread_counts.h), so that every function here costs what
// the states' distinct locals cost, never their threads.
#pragma once

#include "check/thread_counts.h"

#include <cstddef>
#include <cstdint>

// True when `a` lies within `b` as multisets.
bool locals_within(const thread_counts& a, const thread_counts& b);

// The locals `v` holds, as bits modulo 64: when `a` lies within `b`, every
// bit of locals_signature(a) is set in locals_signature(b), so most pairs
// that are not within each other are told apart without comparing them.
std::uint64_t locals_signature(const thread_counts& v);

// `v` with `n` of its threads in `from` moved to `to` (`v` holds at least
// `n` threads in `from`).
thread_counts locals_moved(thread_counts v, unsigned from, unsigned to, std::uint64_t n);

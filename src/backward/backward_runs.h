// Runs of equal thread moves through pass-through shared states, as the
// backward search crosses them against their direction. A translated net
// has a chain of pass-through shared states for every rule and cone, one
// move per token, so a place that starts with or needs a million tokens is
// a chain of a million equal moves; undoing it move by move would cost a
// million steps for every predecessor that passes.
//
// A run starts, backwards, at a pass-through shared state q1 that the search
// reached by undoing the thread move (l -> l') that leaves it, when q1 is
// entered by that same move; it goes on while the state the move comes from
// is a pass-through state entered by the same move too: q1 <- q2 <- ... <-
// qm <- p. Undoing its m moves takes min(c, m) of the c threads in l' and
// puts m threads in l (l = l': at least one thread in l); the state then
// lies at p. `backward_runs_t` finds each run the first
// time the search meets it and keeps it for the rest of the search.
//
// Invariant: every kept run is the run of the net it was found on, which
// does not change while the search runs.
#pragma once

#include "core/bstate.h"
#include "model/net.h"

#include <cstdint>
#include <unordered_map>

struct back_run_t {
    std::uint32_t moves = 0; // m
    std::uint32_t start = 0; // p
};

class backward_runs_t
{
public:
    // The run that starts at the pass-through shared state `q`, which is
    // entered by the thread move (from -> to).
    const back_run_t& at(Net& model, unsigned q, unsigned from, unsigned to);

private:
    std::unordered_map<unsigned, back_run_t> runs_; // by q1
};

// Takes x (at q1) back through the run, to p.
void undo_run(BState& x, const back_run_t& run, unsigned from, unsigned to);

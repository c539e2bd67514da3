// Runs of equal thread moves through pass-through shared states, as the
// forward search crosses them. A translated net has a chain of pass-through
// shared states for every rule and cone, one move per token it takes or
// puts back, so a place that needs a million tokens is a chain of a million
// equal moves; crossing it move by move would cost a million steps every
// time a state passes.
//
// A run starts at a pass-through shared state p1 that was entered by the
// thread move it leaves by, (l -> l'), and goes on while the next shared
// state is one too and leaves by the same move: p1 -> p2 -> ... -> pm ->
// q. Its m moves fire one after the other exactly when l holds m threads
// (or is an omega local; l = l': one thread), and together move m threads
// from l to l'; the state then lies at q. `forward_runs_t` finds each run the first time the
// search meets it and keeps it for the rest of the search.
//
// Invariant: every kept run is the run of the net it was found on, which
// does not change while the search runs.
#pragma once

#include "core/ostate.h"
#include "model/net.h"

#include <cstdint>
#include <unordered_map>

struct move_run_t {
    std::uint32_t moves = 0; // m
    std::uint32_t end = 0;   // q
};

class forward_runs_t
{
public:
    // The run that starts at the pass-through shared state `p`, which
    // leaves by the thread move (from -> to).
    const move_run_t& at(Net& model, unsigned p, unsigned from, unsigned to);

private:
    std::unordered_map<unsigned, move_run_t> runs_; // by first shared state
};

// Moves c (at the run's first shared state) through the run: false, with c
// unchanged, when the run gets stuck (l has fewer threads than it moves).
bool cross_run(OState& c, const move_run_t& run, unsigned from, unsigned to);

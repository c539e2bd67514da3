// Run-wide settings that the engines read directly. `apply_engine_settings`
// sets them from the run settings before any engine starts; only `max_fw_width` may
// change later (the interrupt handler lowers it), so it is atomic.
#pragma once

#include <atomic>
#include <cstdint>

enum graph_type_t { tikz = 0, dot = 1, none = 2 };

extern int kfw;               // forward projection bound; -1: none (a run always sets one)
extern int fw_weight;         // forward work-set weight: 0 width ("W"), 1 depth ("D")
extern int bw_weight;         // backward work-set weight: 0 width ("W"), 1 depth ("D")
extern graph_type_t graph_type;
extern std::atomic<unsigned> max_fw_width; // 0: unbounded; successors this wide are blocked
extern unsigned fw_threshold;              // seconds without a new projection before blocking; 0: off
extern bool print_hash_info;
extern bool defer;
extern bool writetrace;
extern bool readtrace;
extern std::uint64_t random_seed; // seed of the random work-set orders ("R"), --seed

// Runs the expensive consistency checkers of the engines' stores after every
// operation or iteration (the tests switch it on; it aborts on a violation).
extern bool run_consistency_checks;

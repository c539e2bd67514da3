// The wall-clock limit (`--wall-limit`): a watchdog thread that, when the
// limit runs out while the run is still going, sets the execution state to
// TIMEOUT, so that every part of the run ends in its orderly way as it does
// when the CPU limit runs out. Batch runners and the contest impose wall
// time; the CPU limit counts the time of both searches together.
//
// Invariant: at most one watchdog runs; once disarmed (the run has its
// outcome) it changes nothing.
#pragma once

// Starts the watchdog for `seconds` from now (0: none).
void start_wall_limit(unsigned seconds);
// The run has its outcome: the watchdog no longer changes it. Idempotent.
void disarm_wall_limit();
// Whether the wall-clock limit ended the run.
bool wall_limit_reached();

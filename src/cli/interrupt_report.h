// What an interrupt tells the user and the scripts. The first Ctrl-C is
// followed by a note that says what it did in the stage that runs (the
// forward search stops, or nothing stops) and that a second one ends the
// run. A second interrupt ends the process at once with exit status 5;
// before that, the signal handler removes the temporary files being
// written, writes the JSON report of an interrupted run and, in quiet mode,
// the final line "NO VERDICT: INTERRUPTED".
//
// The handler may use async-signal-safe calls only, so all of this is
// prepared beforehand in normal context: the notes are string literals; the
// report's fixed part (what was asked, the status, the file it goes to) is
// text ready to write, while the times, the peak memory and the searches'
// counters are read from clocks, /proc and lock-free atomics and formatted
// in the handler without allocating. The report replaces its file as every
// output does (a temporary file renamed over it), so the path holds the old
// report or this run's, never an empty or partial one.
#pragma once

#include "cli/run_mode.h"

struct run_settings_t;
struct run_report_t;

// Prepares the report and final line of a second interrupt for the run as
// `report` stands now; called again once more is known (the mode, the
// reading time). No-op without --json and --quiet. Also lists an older
// witness at the witness path for removal, so that a witness present after
// the run is this run's.
void prepare_interrupt_report(const run_settings_t& settings, const run_report_t& report);

// Stamps for the report's times, and whether each search started.
void mark_search_phase();
void mark_evidence_phase();
void mark_search_started(bool forward, bool backward);

// The run's own report and final line are written: a second interrupt
// writes nothing more.
void disarm_interrupt_report();

// In the handler, on a second interrupt: the temporary files removed, the
// report and the final line written. Async-signal-safe.
void finish_interrupted_run() noexcept;

// The note printed after the first SIGINT, a string literal ending in a
// newline; set by the driver as its stages begin.
void set_first_interrupt_note(const char* note);
const char* first_interrupt_note() noexcept;

// The note for a mode before its searches start.
const char* first_interrupt_note_of(run_mode_t mode);

// The notes of the stages.
extern const char* const note_before_search;
extern const char* const note_concurrent;
extern const char* const note_forward_alone;
extern const char* const note_forward_then_backward;
extern const char* const note_backward;
extern const char* const note_evidence;

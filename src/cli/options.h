// The command line and the set-up phase of a run: option groups bound to
// the run settings and the engines' globals, the help text and the version
// banner, the resource limits, loading the problem, validating every
// setting in one place, preparing exploration traces and printing the
// problem summary.
//
// After a successful `setup`, `net` holds the problem with target and
// initial state, the engines' globals (settings.h) are set, and the run
// settings below are valid.
#pragma once

#include "cli/run_settings.h"

#include <string>

// Reads --quiet and --json from the command line before it is parsed, so
// that a command line the parser rejects is still reported as asked.
void scan_output_options(int argc, char** argv, run_settings_t& settings);

// What `setup` returns for a contest run (--mcc): the contest's examination
// is answered instead of one coverability question.
constexpr int setup_contest = -2;

// Runs the set-up phase. Returns -1 when the run should continue,
// `setup_contest` for a contest run, otherwise
// the exit status: 0 after --help or --version, 1 after an input error
// ("INPUT ERROR: " and the message on standard output) or an unexpected
// exception (reported on standard error).
int setup(int argc, char** argv, run_settings_t& settings);

// Sets the engines' globals (settings.h, the relaxation's mode) from the
// settings, and switches off the diagnostic channels not asked for.
void apply_engine_settings(const run_settings_t& settings);

// The version banner; it ends without a newline.
std::string version_banner();

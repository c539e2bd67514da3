// A contest run (--mcc EXAMINATION [FOLDER]): the settings of the command
// line handed to the contest's examination, with the engines' search stage
// (contest_search.h) as its last stage.
#pragma once

#include "cli/run_settings.h"

// Runs the examination; returns the exit status.
int run_contest(const run_settings_t& settings);

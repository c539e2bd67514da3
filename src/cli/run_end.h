// The end of every run that got past the command line: the report
// completed, the outputs that depend on the outcome written or removed, and
// the exit status. Kept apart from output_mode.h, which the JSON report
// includes, because the end of a run writes the JSON report and disarms the
// interrupt report.
#pragma once

#include "cli/run_report.h"

struct run_settings_t;

// Ends a run: completes the report (close_report), commits the exploration
// trace, removes a stale witness, writes the JSON report when one is asked
// for (unless its path was refused) and, in quiet mode, the final line.
// Returns the exit status of the report.
int report_run_end(const run_settings_t& settings, run_report_t& report);

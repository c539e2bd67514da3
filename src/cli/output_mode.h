// Where results go. By default everything is written as it always was. In
// quiet mode (--quiet) standard output carries only results: std::cout and
// every log channel are detached, and what must still reach standard output
// (a report or witness written to "-", and the final line) is written to
// `result_stream()`, which keeps standard output's buffer; with the witness
// on standard output the final line goes to standard error.
#pragma once

#include "cli/run_report.h"

#include <ostream>
#include <string>

struct run_settings_t;

// Detaches std::cout and the log channels; standard error is untouched.
void enter_quiet_mode();
bool quiet_mode();

// Standard output, also in quiet mode.
std::ostream& result_stream();

// The last line of a quiet run: "VERIFICATION SUCCESSFUL",
// "VERIFICATION FAILED" or "NO VERDICT: " and the status name.
std::string quiet_line(const run_report_t& report);

// Where the final line of quiet mode goes: standard output, or standard
// error when standard output carries the witness ("--witness -").
std::ostream& final_line_stream(const run_settings_t& settings);

// The run phase of kestrel: installs the signal handlers, runs the forward
// and/or backward search by mode (concurrently on two threads by default),
// and turns the flags they leave behind into the timing lines, the verdict
// and the exit status.
#pragma once

#include "cli/run_settings.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <string>

// Runs the engines for a problem that `setup` has loaded into `net` and
// returns the exit status (exit_status.h): safe or no verdict, unsafe,
// terminated, or an internal error when the evidence fails.
int run_engines(const run_settings_t& settings);

// Seconds from `earlier` to `later` as text (single precision, up to nine
// significant digits).
std::string time_diff_str(boost::posix_time::ptime later, boost::posix_time::ptime earlier);

#include "cli/run_end.h"

#include "backward/trace.h"
#include "cli/interrupt_report.h"
#include "cli/json_report.h"
#include "cli/output_mode.h"
#include "cli/run_settings.h"
#include "run/output_files.h"
#include "run/wall_limit.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

// Standard output is a pipe whose reader has gone (SIGPIPE is ignored, so
// the writes to it failed instead of ending the run): noted for the report.
void note_failed_standard_output()
{
    pollfd out{STDOUT_FILENO, POLLOUT, 0};
    if (::poll(&out, 1, 0) == 1 && (out.revents & POLLERR) != 0)
        note_write_failure(std::string("cannot write to standard output (") + std::strerror(EPIPE) + ")");
}

} // namespace

int report_run_end(const run_settings_t& settings, run_report_t& report)
{
    disarm_wall_limit();
    close_trace();
    // A witness left from an earlier run must not pass for this run's.
    if (report.status != status_safe && report.status != status_unsafe && !settings.witness_file.empty())
        remove_stale_output(settings.witness_file);
    note_failed_standard_output();
    close_report(report);
    if (settings.json_refused && !settings.json_refusal_told)
        std::cerr << "the JSON report is not written to " << settings.json_file
                  << ": the command line names that file for something else" << std::endl;
    else if (!settings.json_file.empty() && !settings.json_refused)
        if (const std::string error = write_json_report(settings.json_file, report); !error.empty())
            std::cerr << error << std::endl;
    if (quiet_mode())
        final_line_stream(settings) << quiet_line(report) << std::endl;
    disarm_interrupt_report();
    return report.exit_status;
}

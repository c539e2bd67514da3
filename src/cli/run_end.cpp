/*
 * Finishes a run in an order that matters: the trace is closed and a stale witness removed before
 * `close_report` collects the write failures, and the report is complete before it goes out as
 * JSON.
 */
#include "cli/run_end.h"

#include "backward/trace.h"
#include "cli/interrupt_report.h"
#include "cli/json_report.h"
#include "cli/output_mode.h"
#include "cli/run_settings.h"
#include "run/output_files.h"

#include <iostream>
#include <string>

int report_run_end(const run_settings_t& settings, run_report_t& report)
{
    close_trace();
    // A witness left from an earlier run must not pass for this run's.
    if (report.status != status_safe && report.status != status_unsafe && !settings.witness_file.empty())
        remove_stale_output(settings.witness_file);
    close_report(report);
    // When the refusal has already been told, neither branch applies: nothing is printed and
    // nothing is written to the refused path.
    if (settings.json_refused && !settings.json_refusal_told)
        std::cerr << "the JSON report is not written to " << settings.json_file
                  << ": the command line names that file for something else" << std::endl;
    else if (!settings.json_file.empty() && !settings.json_refused)
        if (const std::string error = write_json_report(settings.json_file, report); !error.empty())
            std::cerr << error << std::endl;
    if (quiet_mode())
        final_line_stream(settings) << quiet_line(report) << std::endl;
    // Disarmed only after the outputs above are done.
    disarm_interrupt_report();
    return report.exit_status;
}

#include "cli/output_mode.h"

#include "backward/trace.h"
#include "cli/interrupt_report.h"
#include "cli/json_report.h"
#include "cli/options.h"
#include "core/types.h"
#include "run/output_files.h"

#include <iostream>
#include <optional>

namespace {

std::optional<std::ostream> quiet_result_stream;

} // namespace

void enter_quiet_mode()
{
    if (quiet_result_stream)
        return;
    quiet_result_stream.emplace(std::cout.rdbuf());
    std::cout.rdbuf(nullptr);
    for (std::ostream* channel : {&statsout, &fwinfo, &preinf, &bout, &dout})
        silence(*channel);
}

bool quiet_mode() { return quiet_result_stream.has_value(); }

std::ostream& result_stream() { return quiet_result_stream ? *quiet_result_stream : std::cout; }

std::string quiet_line(const run_report_t& report)
{
    if (report.status == status_safe)
        return "VERIFICATION SUCCESSFUL";
    if (report.status == status_unsafe)
        return "VERIFICATION FAILED";
    return std::string("NO VERDICT: ") + run_status_name(report.status);
}

std::ostream& final_line_stream(const run_settings_t& settings)
{
    // Standard output carries the witness then, and stays a valid one.
    return settings.witness_file == "-" ? std::cerr : result_stream();
}

int report_run_end(const run_settings_t& settings, run_report_t& report)
{
    close_trace();
    // A witness left from an earlier run must not pass for this run's.
    if (report.status != status_safe && report.status != status_unsafe && !settings.witness_file.empty())
        remove_stale_output(settings.witness_file);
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

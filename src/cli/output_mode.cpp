/*
 * Quiet mode hands standard output's buffer from std::cout to a private stream, so ordinary prints
 * vanish while results still get out; whether that stream exists is also the mode flag.
 */
#include "cli/output_mode.h"

#include "cli/run_settings.h"
#include "core/types.h"

#include <iostream>
#include <optional>

namespace {

std::optional<std::ostream> quiet_result_stream;

} // namespace

void enter_quiet_mode()
{
    if (quiet_result_stream)
        return;
    // The buffer has to be taken before std::cout loses it. A second entry would wrap a null
    // buffer, hence the early return above.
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

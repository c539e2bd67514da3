// kestrel: decides coverability for thread transition systems.
#include "cli/contest_main.h"
#include "cli/driver.h"
#include "cli/options.h"
#include "cli/output_mode.h"
#include "cli/run_end.h"
#include "cli/run_report.h"
#include "cli/signals.h"
#include "run/exit_status.h"

#include <exception>
#include <iostream>

namespace {

// Fills the shared `run_report` for both handlers in `main`, so a failed search still reaches
// `report_run_end` with a status, message and exit status.
void record_error(const std::string& message)
{
    run_report.status = status_error;
    run_report.message = message;
    run_report.exit_status = exit_input_error;
}

} // namespace

int main(int argc, char** argv)
{
    // Limits and SIGTERM hold from the start, while the input is read too.
    install_signal_handlers_early();
    const phase_clock_t start = phase_clock_now();
    run_report.start = start;
    run_settings_t settings;
    scan_output_options(argc, argv, settings);
    if (settings.quiet)
        enter_quiet_mode();
    const int status = setup(argc, argv, settings);
    // Taken before the branches on `status`, so a run that ends during set-up has its reading time
    // too.
    run_report.reading = time_since(start);
    // A completed --print-tts also gives 0 and leaves here, without passing through
    // `report_run_end`.
    if (status == 0) // --help or --version
        return 0;
    // `setup_contest` is -2, so the test for positive values below would let it fall through to
    // `run_engines`.
    if (status == setup_contest)
        return run_contest(settings);
    // 1 is an input error, 2 a limit or SIGTERM while reading; the exit status comes from
    // `run_report`, not from this number.
    if (status > 0)
        return report_run_end(settings, run_report);
    try {
        run_report.exit_status = run_engines(settings);
    } catch (const std::exception& e) {
        (quiet_mode() ? std::cerr : std::cout) << e.what() << std::endl;
        record_error(e.what());
    } catch (...) {
        std::cerr << "unknown error" << std::endl;
        record_error("unknown error");
    }
    return report_run_end(settings, run_report);
}

// kestrel: decides coverability for thread transition systems.
#include "kestrel/driver.h"
#include "kestrel/limits.h"
#include "kestrel/options.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <cstdlib>
#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    // The random work-set order draws from this seed: microseconds since
    // local midnight, truncated to the generator's 32 bits.
    const auto now = boost::posix_time::microsec_clock::local_time();
    srandom(static_cast<unsigned>(now.time_of_day().total_microseconds()));

    // Limits and SIGTERM hold from the start, while the input is read too.
    install_signal_handlers_early();
    run_settings_t settings;
    const int status = setup(argc, argv, settings);
    if (status >= 0)
        return status;
    try {
        return run_engines(settings);
    } catch (const std::exception& e) {
        std::cout << e.what() << std::endl;
    } catch (...) {
        std::cerr << "unknown error" << std::endl;
    }
    return 1;
}

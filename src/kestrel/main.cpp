// kestrel: decides coverability for thread transition systems.
#include "kestrel/driver.h"
#include "kestrel/options.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    run_settings_t settings;
    const int status = setup(argc, argv, settings);
    if (status >= 0)
        return status;
    // An exception that escapes run_engines is reported here and falls through to the final
    // return, so it gives exit status 1 instead of terminating the process.
    try {
        return run_engines(settings);
    } catch (const std::exception& e) {
        std::cout << e.what() << std::endl;
    } catch (...) {
        std::cerr << "unknown error" << std::endl;
    }
    return 1;
}

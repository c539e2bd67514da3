#include "core/types.h"

#include <iostream>

std::ostream statsout(std::cout.rdbuf());
std::ostream fwinfo(std::cout.rdbuf());
std::ostream preinf(std::cout.rdbuf());
std::ostream bout(std::cout.rdbuf());
std::ostream dout(std::cout.rdbuf());

boost::mutex shared_cout_mutex;

void silence(std::ostream& channel)
{
    // A stream without a buffer sets badbit on every write; clearing the
    // exception mask keeps such writes from ever throwing.
    channel.exceptions(std::ios::goodbit);
    channel.rdbuf(nullptr);
}

std::string info(std::string msg) { return "INFO: " + msg; }
std::string warning(std::string msg) { return "WARNING: " + msg; }
std::string fatal(std::string msg) { return "FATAL ERROR: " + msg; }

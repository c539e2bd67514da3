#include "run/limits.h"

#include "run/coordination.h"

#include <boost/thread/thread.hpp>
#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

namespace {

void set_soft_limit(int resource, rlim_t value, const char* name, const char* confirmation, bool confirm)
{
    rlimit lim;
    if (getrlimit(resource, &lim) != 0)
        throw std::logic_error(std::string("could not get softlimit for ") + name);
    lim.rlim_cur = value;
    if (setrlimit(resource, &lim) != 0)
        throw std::logic_error(std::string("could not set softlimit for ") + name);
    if (confirm)
        std::cout << confirmation << std::endl;
}

// Async-signal-safe: only getrlimit/setrlimit and write(2).
void lift_soft_limit(int resource, const char* get_failed, const char* set_failed)
{
    rlimit lim;
    if (getrlimit(resource, &lim) != 0) {
        say_on_stderr(get_failed);
        lim.rlim_max = RLIM_INFINITY;
    }
    lim.rlim_cur = RLIM_INFINITY;
    if (setrlimit(resource, &lim) != 0)
        say_on_stderr(set_failed);
}

} // namespace

void say_on_stderr(const char* text)
{
    const std::size_t n = std::strlen(text);
    ssize_t ignored = ::write(STDERR_FILENO, text, n);
    (void)ignored;
}

void set_cpu_limit(unsigned seconds, bool confirm)
{
    set_soft_limit(RLIMIT_CPU, static_cast<rlim_t>(seconds), "RLIMIT_CPU", "successfully set CPU time limit", confirm);
}

void set_mem_limit(unsigned megabytes, bool confirm)
{
    // Under an address-space limit the C library's thread arenas count: it
    // reserves 64 MB of address space for each, which a small limit cannot
    // grant although the search needs little, so all threads share one. A
    // large limit grants one arena more for each engine (at most 128 MB, a
    // few per cent of it): two searches allocating from one arena wait for
    // each other's lock.
    mallopt(M_ARENA_MAX, megabytes < shared_arena_below_mb ? 1 : 3);
    set_soft_limit(RLIMIT_AS, static_cast<rlim_t>(megabytes) * 1048576u, "RLIMIT_AS",
                   "successfully set softlimit for the process's virtual memory", confirm);
}

void lift_mem_limit()
{
    lift_soft_limit(RLIMIT_AS, "could not get softlimit for RLIMIT_AS\n", "could not set softlimit for RLIMIT_AS\n");
}

void lift_cpu_limit()
{
    lift_soft_limit(RLIMIT_CPU, "could not get softlimit for RLIMIT_CPU\n",
                    "could not set softlimit for RLIMIT_CPU\n");
}

std::uint64_t read_first_number(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return 0;
    unsigned long long value = 0;
    const int matched = std::fscanf(f, "%llu", &value);
    std::fclose(f);
    return matched == 1 ? value : 0;
}

std::uint64_t memReadStat()
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/statm", static_cast<int>(getpid()));
    return read_first_number(path);
}

void monitor_mem_usage(unsigned interval_ms)
{
    if (interval_ms == 0)
        return;
    const std::uint64_t page_size = static_cast<std::uint64_t>(getpagesize());
    for (;;) {
        boost::this_thread::sleep(boost::get_system_time() + boost::posix_time::milliseconds(interval_ms));
        const std::uint64_t mb = (memReadStat() * page_size) >> 20;
        if (mb > max_mem_used)
            max_mem_used = mb;
    }
}

/*
 * Copies the start of the kernel's status text into a stack buffer, then scans it line by line for
 * the label of the wanted figure.
 */
#include "run/proc_memory.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const char* field_name(proc_memory_field_t field)
{
    switch (field) {
    case vm_hwm:
        return "VmHWM:";
    case vm_peak:
        return "VmPeak:";
    default:
        return "VmRSS:";
    }
}

// The number after `name` at the start of a line of `text`; 0 when absent.
std::uint64_t number_after(const char* text, const char* name)
{
    const std::size_t n = std::strlen(name);
    for (const char* line = text; *line != '\0';) {
        // The label is compared at the start of a line and includes its colon; a line "VmRSS:", a
        // tab and "1234 kB" gives 1234.
        if (std::strncmp(line, name, n) == 0) {
            const char* p = line + n;
            while (*p == ' ' || *p == '\t')
                ++p;
            std::uint64_t value = 0;
            for (; *p >= '0' && *p <= '9'; ++p)
                value = value * 10 + static_cast<std::uint64_t>(*p - '0');
            return value;
        }
        const char* next = std::strchr(line, '\n');
        if (next == nullptr)
            break;
        line = next + 1;
    }
    return 0;
}

} // namespace

std::uint64_t proc_memory_kib(proc_memory_field_t field) noexcept
{
    char text[8192];
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::size_t size = 0;
    for (;;) {
        // One read may return less than the whole text, so reading goes on to the end, an error or
        // a full buffer. The last byte is kept for the terminating zero that the scan stops at.
        const ssize_t n = ::read(fd, text + size, sizeof text - 1 - size);
        if (n <= 0)
            break;
        size += static_cast<std::size_t>(n);
        if (size == sizeof text - 1)
            break;
    }
    ::close(fd);
    text[size] = '\0';
    return number_after(text, field_name(field));
}

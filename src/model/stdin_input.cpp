/*
 * Copies standard input once into a memory file and hands out a path to it that can be opened
 * repeatedly. The stored path serves both as the mark that the copy exists and as the key for
 * showing it as "-".
 */
#include "model/stdin_input.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>

namespace {

std::string copy_path; // empty until standard input was copied

void write_all(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        // A write may take fewer bytes than asked, so the loop advances by what was taken.
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw std::runtime_error(std::string("cannot keep standard input: ") + std::strerror(errno));
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

} // namespace

std::string standard_input_path()
{
    if (!copy_path.empty())
        return copy_path;
    // The descriptor stays open on return, because the path handed out goes through it.
    const int fd = memfd_create("kestrel-standard-input", MFD_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error(std::string("cannot keep standard input: ") + std::strerror(errno));
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw std::runtime_error(std::string("cannot read from standard input: ") + std::strerror(errno));
        if (n == 0)
            break;
        write_all(fd, chunk, static_cast<std::size_t>(n));
    }
    copy_path = "/proc/self/fd/" + std::to_string(fd);
    return copy_path;
}

std::string shown_input_name(const std::string& path)
{
    // Without the first test, an empty path would match the still empty copy_path.
    return !copy_path.empty() && path == copy_path ? "-" : path;
}

bool can_write_beside(const std::string& input_file)
{
    if (input_file == "-")
        return false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(input_file, ec))
        return false;
    // Normalised first, so "/tmp/../proc/x" is recognised as "/proc/x".
    const std::string absolute = std::filesystem::absolute(input_file, ec).lexically_normal().string();
    return absolute.rfind("/dev/", 0) != 0 && absolute.rfind("/proc/", 0) != 0;
}

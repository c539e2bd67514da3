#include "model/stdin_input.h"

#include "run/coordination.h"
#include "spec/file_text.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/resource.h>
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

// The soft address-space limit in bytes; 0 when there is none.
std::uint64_t address_space_limit()
{
    rlimit lim;
    if (getrlimit(RLIMIT_AS, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY)
        return 0;
    return static_cast<std::uint64_t>(lim.rlim_cur);
}

} // namespace

std::string standard_input_path()
{
    if (!copy_path.empty())
        return copy_path;
    const int fd = memfd_create("kestrel-standard-input", MFD_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error(std::string("cannot keep standard input: ") + std::strerror(errno));
    // The copy lies outside the address space, but every reader reads it
    // into memory: a copy larger than the memory limit could never be read
    // under it, so it is a memory-out at once.
    const std::uint64_t limit = address_space_limit();
    std::uint64_t copied = 0;
    std::string reason;
    try {
        reason = read_text_chunks(
            STDIN_FILENO,
            [&](std::string_view piece) {
                copied += piece.size();
                if (limit != 0 && copied > limit)
                    throw std::bad_alloc();
                write_all(fd, piece.data(), piece.size());
            },
            run_must_stop);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (!reason.empty()) {
        ::close(fd);
        throw std::runtime_error("cannot read from standard input (" + reason + ")");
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

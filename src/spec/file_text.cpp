#include "spec/file_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t chunk_bytes = std::size_t{1} << 16;

// Closes a descriptor on every way out, an exception included.
struct fd_closer_t {
    int fd;
    ~fd_closer_t() { ::close(fd); }
};

std::string too_large(std::uint64_t limit)
{
    return "larger than " + std::to_string(limit >> 20) + " MB, an eighth of this machine's memory";
}

// Why a chunk that holds a NUL byte at `at` is no text: the byte's offset
// in the input and its line (`lines` line ends came before the chunk).
std::string nul_reason(std::string_view chunk, std::size_t at, std::uint64_t offset, std::uint64_t lines)
{
    lines += static_cast<std::uint64_t>(std::count(chunk.begin(), chunk.begin() + static_cast<long>(at), '\n'));
    return "a NUL byte at offset " + std::to_string(offset + at) + ", line " + std::to_string(lines + 1) +
           ": no text";
}

// Whether `fd` has input (or its end, or an error for the read to report)
// within a tenth of a second; a file or a folder always has. A signal that
// ends the wait is no input.
bool input_ready(int fd)
{
    struct pollfd p = {fd, POLLIN, 0};
    const int n = ::poll(&p, 1, 100);
    return n > 0 || (n < 0 && errno != EINTR);
}

} // namespace

std::uint64_t max_text_bytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0)
        return std::uint64_t{1} << 30;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size) / 8;
}

std::string read_text_chunks(int fd, const std::function<void(std::string_view)>& take, const stop_fn_t& stop,
                             std::uint64_t limit)
{
    stop_poll_t stopper(stop, 1);
    char chunk[chunk_bytes];
    std::uint64_t offset = 0, lines = 0;
    for (;;) {
        // A read that waits for input (a pipe, a FIFO, a terminal) waits a
        // tenth of a second at a time and asks the stop in between: a signal
        // that ended the run before the read began interrupts nothing.
        stopper.ask();
        if (!input_ready(fd))
            continue;
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::strerror(errno);
        if (n == 0)
            return "";
        const std::string_view piece(chunk, static_cast<std::size_t>(n));
        if (const void* nul = std::memchr(chunk, 0, piece.size()))
            return nul_reason(piece, static_cast<std::size_t>(static_cast<const char*>(nul) - chunk), offset, lines);
        offset += piece.size();
        if (offset > limit)
            return too_large(limit);
        lines += static_cast<std::uint64_t>(std::count(piece.begin(), piece.end(), '\n'));
        take(piece);
    }
}

std::string read_text_file(const std::string& path, std::string& text, const stop_fn_t& stop)
{
    text.clear();
    // A FIFO's open would wait for its writer where no stop is asked: it is
    // opened without waiting, and its reads then wait in read_text_chunks,
    // which asks the stop while no writer has come.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::strerror(errno);
    const fd_closer_t closer{fd};
    if (const int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0)
        return std::strerror(errno);
    const std::uint64_t limit = max_text_bytes();
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        if (static_cast<std::uint64_t>(st.st_size) > limit)
            return too_large(limit);
        text.reserve(static_cast<std::size_t>(st.st_size));
    }
    return read_text_chunks(fd, [&text](std::string_view piece) { text.append(piece); }, stop, limit);
}

std::string unreadable_file_message(const std::string& path, const std::string& reason)
{
    return "cannot read from input file " + path + " (" + reason + ")";
}

std::string naming_file(const std::string& path, const std::string& message)
{
    const std::string shown = path == "-" ? "standard input" : path;
    if (message.find(shown) != std::string::npos)
        return message;
    return shown + ": " + message;
}

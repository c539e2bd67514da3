/*
 * Reads the file in chunks until a read returns zero bytes, and leaves errno set for
 * unreadable_file_message, which must run before another call can change it.
 */
#include "spec/file_text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

bool read_file_text(const std::string& path, std::string& text)
{
    text.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Saved because close may set errno itself and so hide the reason the read failed.
            const int error = errno;
            ::close(fd);
            errno = error;
            return false;
        }
        if (n == 0)
            break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

std::string unreadable_file_message(const std::string& path)
{
    return "cannot read from input file " + path + " (" + std::strerror(errno) + ")";
}

/*
 * Reads a file block by block into one string through POSIX calls and words the message for a
 * failure. The reason travels in errno, so the message has to be built before another call can
 * change it.
 */
#include "pnml/pnml_file.h"

#include "pnml/pnml_error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor on every way out, keeping errno.
struct descriptor_t {
    int fd;
    ~descriptor_t()
    {
        // close may set errno itself, which would hide the reason of a failed read.
        const int error = errno;
        ::close(fd);
        errno = error;
    }
};

} // namespace

bool read_pnml_bytes(const std::string& path, std::string& text, const std::function<bool()>& stop)
{
    text.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const descriptor_t closer{fd};
    struct stat status {
    };
    constexpr std::size_t block = 1 << 20;
    // The spare block leaves room for the last read, which finds the end, without moving the text.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
        text.reserve(static_cast<std::size_t>(status.st_size) + block);
    for (;;) {
        if (stop && stop())
            throw pnml_stopped("reading " + path + " was stopped");
        const std::size_t at = text.size();
        text.resize(at + block);
        const ssize_t n = ::read(fd, text.data() + at, block);
        const int error = errno;
        text.resize(at + (n > 0 ? static_cast<std::size_t>(n) : 0));
        // An interrupted read added nothing and is repeated, after `stop` is asked again.
        if (n < 0 && error == EINTR)
            continue;
        if (n < 0) {
            errno = error;
            return false;
        }
        if (n == 0)
            return true;
    }
}

std::string unreadable_pnml_message(const std::string& path)
{
    return "cannot read from input file " + path + " (" + std::strerror(errno) + ")";
}

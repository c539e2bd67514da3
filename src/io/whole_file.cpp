/*
 * Writes a complete text to a path in one call, and supplies the write loop, file mode and message
 * that staged writing shares. The path is resolved first, then the text is either appended in
 * place or put in a temporary that is renamed over the target. The two writing helpers return an
 * error number, which the outermost function turns into an exception.
 */
#include "io/whole_file.h"

#include "io/output_target.h"
#include "io/pending_files.h"
#include "io/temporary_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns 0 or the error number.
int write_directly(const output_target_t& t, const std::string& text)
{
    // Appending: /dev/stdout redirected to a file must not overwrite what
    // standard output has written there.
    const int fd = ::open(t.path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const bool ok = write_fully(fd, text.data(), text.size());
    // Saved before close, which may overwrite errno; a close failure counts only when the write
    // succeeded.
    const int error = errno;
    if (::close(fd) != 0 && ok)
        return errno;
    return ok ? 0 : error;
}

// Writes through a temporary file renamed over the target; returns 0 or
// the error number.
int write_replacing(const output_target_t& t, const std::string& text)
{
    remove_stale_temporaries(t.path);
    std::string temp;
    const int fd = create_temporary_beside(t.path, temp);
    if (fd < 0)
        return errno;
    const int slot = register_pending_file(temp);
    // mkstemp creates the file with mode 0600, so the final mode is set before the rename puts it
    // in place.
    const bool ok = write_fully(fd, text.data(), text.size()) && ::fchmod(fd, t.exists ? t.mode : new_file_mode()) == 0;
    int error = errno;
    const bool closed = ::close(fd) == 0;
    if (ok && !closed)
        error = errno;
    const bool renamed = ok && closed && std::rename(temp.c_str(), t.path.c_str()) == 0;
    if (ok && closed && !renamed)
        error = errno;
    if (!renamed)
        ::unlink(temp.c_str());
    // Released only after the rename or unlink, so an interrupt before then still finds the name
    // listed.
    release_pending_file(slot);
    return renamed ? 0 : error;
}

} // namespace

bool write_fully(int fd, const char* data, std::size_t size) noexcept
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A return of 0 sets no errno, so one is supplied for the caller to report.
            if (n == 0)
                errno = EIO;
            return false;
        }
        // One write may take only a part: after 4 of 10 bytes, 6 remain from data + 4.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

mode_t new_file_mode()
{
    // umask can only be read by setting it: once, before threads write files.
    static const mode_t mask = [] {
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    // A umask of 022 gives 0644.
    return 0666 & ~mask;
}

std::string write_error_message(const std::string& path, int error, const char* what)
{
    const std::string object = what != nullptr ? std::string("the ") + what + " " : "";
    return "cannot write " + object + "to " + path + " (" + std::strerror(error) + ")";
}

void write_whole_file(const std::string& path, const std::string& text, const char* what)
{
    const output_target_t t = resolve_output(path);
    const int error = t.directory ? EISDIR : t.direct ? write_directly(t, text) : write_replacing(t, text);
    if (error != 0)
        throw std::runtime_error(write_error_message(path, error, what));
}

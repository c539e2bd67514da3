/*
 * Finds the file an output path leads to and tests whether it can be written. The check resolves
 * the path first, then asks for write access alone when the target is direct; otherwise it also
 * creates and removes a temporary file beside the target. A refusal is thrown as std::logic_error,
 * with the system's reason where a call failed.
 */
#include "io/output_target.h"

#include "io/temporary_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool under_system_tree(const std::string& path)
{
    std::error_code ec;
    // Normalising first catches a path such as /tmp/../dev/null, which becomes /dev/null.
    const std::string absolute = fs::absolute(path, ec).lexically_normal().string();
    return absolute.rfind("/dev/", 0) == 0 || absolute.rfind("/proc/", 0) == 0;
}

} // namespace

output_target_t resolve_output(const std::string& path)
{
    output_target_t t;
    t.path = path;
    struct stat st;
    // /dev/stdout and the like lead to whatever the descriptor is open on,
    // such as the file standard output is redirected to: never replaced.
    t.direct = under_system_tree(path);
    if (!t.direct && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        std::error_code ec;
        const fs::path target = fs::weakly_canonical(path, ec);
        if (!ec)
            t.path = target.string();
    }
    // Tested again because a link elsewhere may lead into these trees.
    t.direct = t.direct || under_system_tree(t.path);
    if (::stat(t.path.c_str(), &st) != 0)
        return t;
    t.exists = true;
    t.directory = S_ISDIR(st.st_mode);
    t.direct = t.direct || !S_ISREG(st.st_mode);
    // Drops the file type bits: 0100644 becomes 0644.
    t.mode = st.st_mode & 07777;
    return t;
}

void check_output_writable(const std::string& path, const char* what)
{
    if (path == "-")
        return;
    const std::string head = std::string("cannot write the ") + what + " to " + path;
    const auto refused = [&head](int error) { return std::logic_error(head + " (" + std::strerror(error) + ")"); };
    const output_target_t t = resolve_output(path);
    if (t.directory)
        throw std::logic_error(head + ": it is a directory");
    if (t.direct) {
        if (::access(t.path.c_str(), W_OK) != 0)
            throw refused(errno);
        return;
    }
    if (t.exists && ::access(t.path.c_str(), W_OK) != 0)
        throw refused(errno);
    // Write access to the file does not show that its directory accepts a new entry, so one is
    // created there.
    std::string probe;
    const int fd = create_temporary_beside(t.path, probe);
    if (fd < 0)
        throw refused(errno);
    ::close(fd);
    ::unlink(probe.c_str());
}

/*
 * Creates the temporary for an output and clears out those that ended writers left in the same
 * folder. The writer's pid is read back from the name, then the file type and the process are
 * checked before unlinking. The check and the removal use the opened folder's descriptor, so they
 * act on the folder that was listed.
 */
#include "io/temporary_files.h"

#include "io/temporary_names.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Whether no process has the id `pid` any more.
bool writer_gone(pid_t pid)
{
    // Signal 0 sends nothing and only tests the pid. A failure with EPERM means the process
    // exists, so ESRCH alone counts as gone.
    return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

int create_temporary_beside(const std::string& path, std::string& name)
{
    name = writer_temporary_template(path);
    // The six X's are replaced inside `name` itself, which is how the caller learns the real name.
    return ::mkstemp(name.data());
}

int remove_stale_temporaries(const std::string& path)
{
    const fs::path p(path);
    const std::string file_name = p.filename().string();
    const std::string folder = p.has_parent_path() ? p.parent_path().string() : ".";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return 0;
    // The names first, then the removals: a folder is not changed while it
    // is being read.
    std::vector<std::pair<std::string, pid_t>> candidates;
    while (const dirent* entry = ::readdir(dir))
        if (const std::optional<pid_t> writer = temporary_writer(entry->d_name, file_name))
            candidates.emplace_back(entry->d_name, *writer);
    int removed = 0;
    const int fd = ::dirfd(dir);
    for (const auto& [name, writer] : candidates) {
        struct stat st;
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && writer_gone(writer) &&
            ::unlinkat(fd, name.c_str(), 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

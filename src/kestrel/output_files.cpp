/*
 * Probes, writes and clears away result files, with two process-wide path sets linking the steps.
 * A path is first tested by creating and deleting a temporary sibling, later replaced by one
 * rename, and removed as stale if it was checked but not written. Paths are remembered as the
 * strings given, so the calls must agree on the spelling.
 */
#include "kestrel/output_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::set<std::string> checked_paths; // may be removed as stale
std::set<std::string> written_paths; // written by this run: never stale

// A fresh file beside `path` (mkstemp): its descriptor, and its name in `name`.
int create_beside(const std::string& path, std::string& name)
{
    name = path + ".tmp.XXXXXX";
    // mkstemp overwrites the six X's in place, so `name` then holds the real file name; the caller
    // must close the descriptor and unlink or rename the file.
    return mkstemp(name.data());
}

std::string reason(int error) { return std::strerror(error); }

} // namespace

void check_output_file(const std::string& path, const std::string& input_file, const char* what)
{
    if (path == "-")
        return;
    std::error_code ec;
    if (fs::is_directory(path, ec))
        throw std::logic_error(std::string("cannot write the ") + what + " to " + path + ": it is a directory");
    // `equivalent` compares the files themselves, so a link to the input or another spelling of
    // its path is caught; with `ec`, a path that does not exist yet counts as different.
    if (!input_file.empty() && fs::equivalent(path, input_file, ec))
        throw std::logic_error(std::string("cannot write the ") + what + " to " + path + ": it is the input file");
    std::string probe;
    const int fd = create_beside(path, probe);
    if (fd < 0)
        throw std::logic_error(std::string("cannot write the ") + what + " to " + path + " (" + reason(errno) + ")");
    ::close(fd);
    ::unlink(probe.c_str());
    checked_paths.insert(path);
}

void write_file_atomically(const std::string& path, const std::string& text)
{
    std::string temp;
    const int fd = create_beside(path, temp);
    if (fd < 0)
        throw std::runtime_error("cannot write to " + path + " (" + reason(errno) + ")");
    std::size_t done = 0;
    while (done < text.size()) {
        // write may take just part of the text, so the loop resumes at `done`.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // close and unlink can change errno, so the cause is saved first.
            const int error = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            throw std::runtime_error("cannot write to " + path + " (" + reason(error) + ")");
        }
        done += static_cast<std::size_t>(n);
    }
    // mkstemp creates the file for its owner only; a result file gets the
    // usual permissions of a new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    if (::close(fd) != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        throw std::runtime_error("cannot write to " + path + " (" + reason(error) + ")");
    }
    written_paths.insert(path);
}

void remove_stale_output(const std::string& path)
{
    std::error_code ec;
    if (checked_paths.count(path) != 0 && written_paths.count(path) == 0 && fs::is_regular_file(path, ec))
        fs::remove(path, ec);
}

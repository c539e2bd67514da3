/*
 * Writes output files so that a reader finds either the old content or the whole new one.
 * resolve_output first decides how a path is treated: regular or absent targets are written to a
 * temporary file beside them and renamed, while devices and the like are opened and appended to.
 * write_file_atomically does this for a text in memory, staged_file_t for one that arrives in
 * pieces between open and commit. Temporary files are registered as pending while they exist. The
 * path sets and the failure list are shared between threads under files_mutex.
 */
#include "run/output_files.h"

#include "run/pending_files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <set>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::mutex files_mutex;              // guards the three lists below
std::set<std::string> checked_paths; // may be removed as stale
std::set<std::string> written_paths; // written by this run: never stale
std::vector<std::string> failures;   // failed writes, for the report

std::string reason(int error) { return std::strerror(error); }

// The path is made absolute and normalised first, so that a relative spelling such as ../dev/null,
// used from /tmp, is recognised as well.
bool under_system_tree(const std::string& path)
{
    std::error_code ec;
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
    // A rename over a symbolic link would replace the link itself, so the link is followed here
    // and its target becomes the path to write. weakly_canonical accepts a target that does not
    // exist yet.
    if (!t.direct && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        std::error_code ec;
        const fs::path target = fs::weakly_canonical(path, ec);
        if (!ec)
            t.path = target.string();
    }
    // Tested again because a link elsewhere may lead into these trees, for instance one that
    // points to /dev/null.
    t.direct = t.direct || under_system_tree(t.path);
    if (::stat(t.path.c_str(), &st) != 0)
        return t;
    t.exists = true;
    t.directory = S_ISDIR(st.st_mode);
    // A directory is not a regular file either and gets direct set, so check_output_file and
    // write_file_atomically test directory before direct.
    t.direct = t.direct || !S_ISREG(st.st_mode);
    t.mode = st.st_mode & 07777;
    return t;
}

// The temporary name stays in the target's directory, because rename cannot cross file systems.
// With the tail XXXXXX, out.json becomes out.json.tmp.XXXXXX, 11 characters longer; a name of over
// 200 characters is dropped in favour of a fixed one.
std::string temporary_name(const std::string& path, const std::string& tail)
{
    const fs::path p(path);
    // A long file name leaves no room for the suffix within NAME_MAX.
    if (p.filename().string().size() > 200)
        return (p.parent_path() / (".kestrel.tmp." + tail)).string();
    return path + ".tmp." + tail;
}

mode_t new_file_mode()
{
    // umask can only be read by setting it: once, before threads write files.
    static const mode_t mask = [] {
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    // With a umask of 022 this gives 0644. It has to be applied explicitly, as mkstemp creates its
    // files with mode 0600.
    return 0666 & ~mask;
}

namespace {

// A fresh file beside `path` (mkstemp): its descriptor, its name in `name`.
int create_beside(const std::string& path, std::string& name)
{
    name = temporary_name(path, "XXXXXX");
    // mkstemp replaces the six X in place, so name holds the real file name afterwards.
    return ::mkstemp(name.data());
}

std::runtime_error write_error(const std::string& path, int error, const char* what = nullptr)
{
    const std::string object = what != nullptr ? std::string("the ") + what + " " : "";
    return std::runtime_error("cannot write " + object + "to " + path + " (" + reason(error) + ")");
}

// Returns 0 or the error number.
int write_directly(const output_target_t& t, const std::string& text)
{
    // Appending: /dev/stdout redirected to a file must not overwrite what
    // standard output has written there.
    const int fd = ::open(t.path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const bool ok = write_fully(fd, text.data(), text.size());
    // Saved before close, which may change errno; the write's error takes precedence over one from
    // close.
    const int error = errno;
    if (::close(fd) != 0 && ok)
        return errno;
    return ok ? 0 : error;
}

// Writes through a temporary file renamed over the target; returns 0 or
// the error number.
int write_replacing(const output_target_t& t, const std::string& text)
{
    std::string temp;
    const int fd = create_beside(t.path, temp);
    if (fd < 0)
        return errno;
    // The slot is released only after the rename or the unlink, so the name stays registered until
    // no temporary file is left under it.
    const int slot = register_pending_file(temp);
    const bool ok =
        write_fully(fd, text.data(), text.size()) && ::fchmod(fd, t.exists ? t.mode : new_file_mode()) == 0;
    // Meaningful only when ok is false. The close and the rename each replace it if they are the
    // first step to fail, so the caller gets the cause and not a later consequence.
    int error = errno;
    const bool closed = ::close(fd) == 0;
    if (ok && !closed)
        error = errno;
    const bool renamed = ok && closed && std::rename(temp.c_str(), t.path.c_str()) == 0;
    if (ok && closed && !renamed)
        error = errno;
    if (!renamed)
        ::unlink(temp.c_str());
    release_pending_file(slot);
    return renamed ? 0 : error;
}

} // namespace

// Loops because write may take only part of the data. On failure errno tells the reason, and part
// of the data may already be written; a size of 0 succeeds without a call.
bool write_fully(int fd, const char* data, std::size_t size) noexcept
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A return of 0 sets no errno, so one is supplied; callers would otherwise report a
            // stale value.
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Tries the target out before the real write and throws std::logic_error if it cannot work,
// whereas a failed write later is a std::runtime_error.
void check_output_file(const std::string& path, const char* what)
{
    if (path == "-")
        return;
    const std::string head = std::string("cannot write the ") + what + " to " + path;
    const output_target_t t = resolve_output(path);
    if (t.directory)
        throw std::logic_error(head + ": it is a directory");
    if (t.direct) {
        if (::access(t.path.c_str(), W_OK) != 0)
            throw std::logic_error(head + " (" + reason(errno) + ")");
    } else {
        // The rename needs write permission on the directory only, so a read-only target would be
        // replaced without complaint if it were not tested here.
        if (t.exists && ::access(t.path.c_str(), W_OK) != 0)
            throw std::logic_error(head + " (" + reason(errno) + ")");
        // Creating and removing a temporary file shows that the directory accepts one.
        std::string probe;
        const int fd = create_beside(t.path, probe);
        if (fd < 0)
            throw std::logic_error(head + " (" + reason(errno) + ")");
        ::close(fd);
        ::unlink(probe.c_str());
    }
    const std::lock_guard<std::mutex> lock(files_mutex);
    // Kept as the caller spelled it, not resolved: remove_stale_output finds it only under the
    // same spelling.
    checked_paths.insert(path);
}

void write_file_atomically(const std::string& path, const std::string& text, const char* what)
{
    const output_target_t t = resolve_output(path);
    const int error = t.directory ? EISDIR : t.direct ? write_directly(t, text) : write_replacing(t, text);
    if (error != 0)
        throw write_error(path, error, what);
    // The file now holds this run's result, so an entry made by
    // remove_if_interrupted_before_written must no longer apply.
    release_pending_path(path);
    const std::lock_guard<std::mutex> lock(files_mutex);
    written_paths.insert(path);
}

void remove_if_interrupted_before_written(const std::string& path)
{
    struct stat st;
    if (path != "-" && ::lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) &&
        !resolve_output(path).direct) {
        // Released first so that repeated calls do not leave several entries for one path.
        release_pending_path(path);
        register_pending_file(path);
    }
}

staged_file_t::~staged_file_t() { discard(); }

bool staged_file_t::open(const std::string& path, const char* what)
{
    // Drops whatever an earlier open left uncommitted, so one object can serve several files in
    // turn.
    discard();
    error_.clear();
    path_ = path;
    what_ = what;
    const output_target_t t = resolve_output(path);
    int fd = -1;
    if (t.direct) {
        fd = ::open(t.path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
    } else {
        std::string temp;
        if ((fd = create_beside(t.path, temp)) >= 0) {
            temp_ = temp;
            slot_ = register_pending_file(temp_);
            ::fchmod(fd, t.exists ? t.mode : new_file_mode());
        }
    }
    if (fd >= 0 && (file_ = ::fdopen(fd, "w")) == nullptr)
        ::close(fd);
    if (file_ == nullptr) {
        error_ = write_error(path, errno, what_).what();
        discard();
        return false;
    }
    // The rename goes to the resolved target, while path_ keeps the caller's spelling for
    // messages.
    target_ = t.path;
    return true;
}

// The first error sticks and turns later writes into no-ops; the caller learns of it from commit.
void staged_file_t::write(const std::string& text)
{
    if (file_ != nullptr && error_.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size())
        error_ = write_error(path_, errno, what_).what();
}

// Returns an empty string on success. Without an open file it returns the error that open
// recorded, if there is one.
std::string staged_file_t::commit()
{
    if (file_ == nullptr)
        return error_;
    // Buffered data may reach the disk only now, so a full disk can first show here. Flush and
    // close are checked separately because fclose may overwrite the errno of a failed flush.
    const bool flushed = std::fflush(file_) == 0;
    const int flush_error = errno;
    const bool closed = std::fclose(file_) == 0;
    const int close_error = errno;
    file_ = nullptr;
    if (error_.empty() && !(flushed && closed))
        error_ = write_error(path_, flushed ? close_error : flush_error, what_).what();
    // temp_ is empty for a target written directly, which needs no rename.
    if (error_.empty() && !temp_.empty() && std::rename(temp_.c_str(), target_.c_str()) != 0)
        error_ = write_error(path_, errno, what_).what();
    if (error_.empty())
        temp_.clear(); // renamed: nothing to discard
    discard();
    return error_;
}

// Leaves error_ alone, since open and commit call this before the message is read. It may run
// repeatedly, and then passes -1 to release_pending_file.
void staged_file_t::discard()
{
    if (file_ != nullptr)
        std::fclose(file_);
    file_ = nullptr;
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    temp_.clear();
    release_pending_file(slot_);
    slot_ = -1;
}

void remove_stale_output(const std::string& path)
{
    std::error_code ec;
    const std::lock_guard<std::mutex> lock(files_mutex);
    // Removes only a regular file that check_output_file has accepted and write_file_atomically
    // has not yet written under this spelling; errors go to ec and are ignored.
    if (checked_paths.count(path) != 0 && written_paths.count(path) == 0 && fs::is_regular_file(path, ec))
        fs::remove(path, ec);
}

void note_write_failure(const std::string& message)
{
    const std::lock_guard<std::mutex> lock(files_mutex);
    failures.push_back(message);
    // Printed under the lock, so messages from two threads calling this do not mix.
    std::cerr << message << std::endl;
}

void record_write_failure(const std::string& message)
{
    const std::lock_guard<std::mutex> lock(files_mutex);
    failures.push_back(message);
}

std::vector<std::string> write_failures()
{
    const std::lock_guard<std::mutex> lock(files_mutex);
    return failures;
}

/*
 * Streams text into a file that takes its final name only at commit, unless the target is written
 * in place. Opening picks the route and fills the fields, writing remembers the first failure, and
 * commit flushes, closes and renames. Failed opens, commits and destruction end in discard, which
 * closes, unlinks and releases whatever the fields still hold, so a field must be cleared once its
 * resource is gone.
 */
#include "io/staged_file.h"

#include "io/output_target.h"
#include "io/pending_files.h"
#include "io/temporary_files.h"
#include "io/whole_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

staged_file_t::~staged_file_t()
{
    discard();
}

bool staged_file_t::open(const std::string& path, const char* what)
{
    discard();
    error_.clear();
    path_ = path;
    // Only the pointer is kept, so the string must outlive the last call that may report an error.
    what_ = what;
    const output_target_t t = resolve_output(path);
    int fd = -1;
    if (t.direct) {
        fd = ::open(t.path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
    } else {
        remove_stale_temporaries(t.path);
        std::string temp;
        if ((fd = create_temporary_beside(t.path, temp)) >= 0) {
            temp_ = temp;
            slot_ = register_pending_file(temp_);
            ::fchmod(fd, t.exists ? t.mode : new_file_mode());
        }
    }
    // The stream owns the descriptor only if fdopen succeeds; otherwise it must be closed here.
    if (fd >= 0 && (file_ = ::fdopen(fd, "w")) == nullptr)
        ::close(fd);
    if (file_ == nullptr) {
        error_ = write_error_message(path, errno, what_);
        discard();
        return false;
    }
    target_ = t.path;
    return true;
}

void staged_file_t::write(const std::string& text)
{
    if (file_ != nullptr && error_.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size())
        error_ = write_error_message(path_, errno, what_);
}

std::string staged_file_t::commit()
{
    if (file_ == nullptr)
        return error_;
    const bool flushed = std::fflush(file_) == 0;
    // Saved now, since fclose may overwrite errno and a flush failure is reported first.
    const int flush_error = errno;
    const bool closed = std::fclose(file_) == 0;
    const int close_error = errno;
    file_ = nullptr;
    if (error_.empty() && !(flushed && closed))
        error_ = write_error_message(path_, flushed ? close_error : flush_error, what_);
    if (error_.empty() && !temp_.empty() && std::rename(temp_.c_str(), target_.c_str()) != 0)
        error_ = write_error_message(path_, errno, what_);
    if (error_.empty())
        temp_.clear(); // renamed: nothing to discard
    discard();
    return error_;
}

void staged_file_t::discard()
{
    if (file_ != nullptr)
        std::fclose(file_);
    file_ = nullptr;
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    temp_.clear();
    // Released after the unlink, so a signal in between still finds the name listed.
    release_pending_file(slot_);
    slot_ = -1;
}

// Output files written whole: a file to be replaced is written under a
// temporary name beside it, listed for the signal handler (pending_files.h)
// while it is written, and renamed over the path, so that the path holds
// the old file or the new one in full, never a part (output_target.h says
// which paths are written in place instead). Before it writes, a writer
// removes the temporaries of the same path that writers no longer running
// have left (temporary_files.h).
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

// Writes all of `data` to `fd`, retrying after signals; false (errno set)
// when it cannot. Async-signal-safe.
bool write_fully(int fd, const char* data, std::size_t size) noexcept;

// The mode a new file gets: 0666 less the umask.
mode_t new_file_mode();

// Writes `text` to `path` ("-" is not a path here). Throws
// std::runtime_error "cannot write the WHAT to PATH (reason)" on failure
// ("cannot write to PATH (reason)" without `what`), leaving no temporary
// file and the old file as it was.
void write_whole_file(const std::string& path, const std::string& text, const char* what = nullptr);

// "cannot write the WHAT to PATH (reason of `error`)" (without `what`:
// "cannot write to PATH ...").
std::string write_error_message(const std::string& path, int error, const char* what);

// Files a run writes as its results: the JSON report, the witness, the
// translated system, search graphs and the exploration trace.
//
// A regular file (or a new one) is written whole under a temporary name in
// its own directory, created exclusively (a name planted there is never
// followed), and renamed over the path; a symbolic link is followed to the
// file it names, which is replaced the same way. So a file is complete or
// absent (the old one kept), also when a second interrupt ends the run: the
// handler removes the temporary files still open (pending_files.h). A path
// that names a device or a pipe, or lies under /dev or /proc (such as
// /dev/stdout), is opened and written directly, never replaced.
//
// A write that fails is reported, not fatal: `note_write_failure` prints
// its message on standard error and keeps it for the JSON report, and the
// run goes on to its verdict.
#pragma once

#include <cstdio>
#include <string>
#include <sys/types.h>
#include <vector>

// Where and how a path is written: `path` is the file itself (a symbolic
// link followed); `direct` when it is opened and written in place.
struct output_target_t {
    std::string path;
    bool direct = false;
    bool exists = false;
    bool directory = false;
    mode_t mode = 0; // of the existing file; 0 for a new one
};
output_target_t resolve_output(const std::string& path);

// A temporary name beside `path` ending in `tail` ("XXXXXX" for mkstemp),
// in the same folder so that renaming it over `path` is atomic.
std::string temporary_name(const std::string& path, const std::string& tail);

// The mode a new file gets: 0666 less the umask.
mode_t new_file_mode();

// Writes all of `data` to `fd`, retrying after signals; false (errno set)
// when it cannot. Async-signal-safe.
bool write_fully(int fd, const char* data, std::size_t size) noexcept;

// Lists an existing regular file at `path` for removal by a second
// interrupt until this run writes it (pending_files.h).
void remove_if_interrupted_before_written(const std::string& path);

// Throws std::logic_error "cannot write the WHAT to PATH ..." unless `path`
// can be written: it is no directory, a file to be replaced or created can
// be created in its directory, a device or pipe exists and is writable.
// "-" (standard output) always passes. A path that passed may later be
// removed by `remove_stale_output`.
void check_output_file(const std::string& path, const char* what);

// Writes `text` to `path` as described above ("-" is not a path here).
// Throws std::runtime_error "cannot write the WHAT to PATH (reason)" on
// failure ("cannot write to PATH (reason)" without `what`), leaving no
// temporary file and the old file as it was.
void write_file_atomically(const std::string& path, const std::string& text, const char* what = nullptr);

// A file written piece by piece (the exploration trace): under a temporary
// name until `commit` renames it over its path. Destroyed without commit,
// it removes the temporary file. Not copyable.
class staged_file_t
{
public:
    staged_file_t() = default;
    staged_file_t(const staged_file_t&) = delete;
    staged_file_t& operator=(const staged_file_t&) = delete;
    ~staged_file_t();

    // Starts the file; false (and `error()` set) when it cannot be created.
    // Errors read "cannot write the WHAT to PATH (reason)".
    bool open(const std::string& path, const char* what);
    bool is_open() const { return file_ != nullptr; }
    // Appends; a failure is kept for `commit`.
    void write(const std::string& text);
    // Closes and renames; returns "" or the error.
    std::string commit();
    const std::string& error() const { return error_; }

private:
    void discard();

    std::string path_;   // the path as given, for messages
    std::string target_; // where the file goes (a symbolic link followed)
    const char* what_ = nullptr;
    std::string temp_;  // its temporary name; empty when written directly
    std::FILE* file_ = nullptr;
    int slot_ = -1;     // its entry in the pending files
    std::string error_;
};

// Removes `path` if it passed `check_output_file`, is a regular file and
// was not written by this run.
void remove_stale_output(const std::string& path);

// Reports a failed write: its message on standard error, kept for the
// report. Thread-safe (the engines write search graphs).
void note_write_failure(const std::string& message);
// Keeps the message for the report without printing it (an output refused
// before the run, which is reported as an input error).
void record_write_failure(const std::string& message);
// Every failed write so far, in order.
std::vector<std::string> write_failures();

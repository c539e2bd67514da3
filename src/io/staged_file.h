// A file written piece by piece (kestrel's exploration trace) by the rules
// of whole_file.h: under a temporary name, listed for the signal handler,
// until `commit` renames it over its path (a device or pipe is written in
// place). Destroyed without commit, it removes the temporary file. Opening
// removes the temporaries of the path that writers no longer running left.
#pragma once

#include <cstdio>
#include <string>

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
    std::string temp_; // its temporary name; empty when written directly
    std::FILE* file_ = nullptr;
    int slot_ = -1; // its entry in the pending files
    std::string error_;
};

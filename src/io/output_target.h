// Where and how an output path is written, and whether it can be.
//
// A regular file (or a new one) is replaced: written under a temporary name
// beside it and renamed over it (whole_file.h, staged_file.h). A symbolic
// link is followed to the file it names, which is replaced the same way. A
// path that names a device or a pipe, or lies under /dev or /proc (such as
// /dev/stdout, which leads to whatever standard output is open on), is
// opened and written in place, never replaced.
#pragma once

#include <string>
#include <sys/types.h>

// `path` is the file itself (a symbolic link followed); `direct` when it is
// opened and written in place.
struct output_target_t {
    std::string path;
    bool direct = false;
    bool exists = false;
    bool directory = false;
    mode_t mode = 0; // of the existing file; 0 for a new one
};
output_target_t resolve_output(const std::string& path);

// Throws std::logic_error "cannot write the WHAT to PATH ..." unless `path`
// can be written: it is no directory, a file to be replaced or created can
// be created in its folder (tried with a temporary file, removed at once),
// a device or pipe exists and is writable. "-" (standard output) passes.
void check_output_writable(const std::string& path, const char* what);

// Files a run writes as its results (the witness, the JSON report). Their
// paths are checked before the search starts, so that a path that cannot
// be written is an input error rather than a loss after a long search; a
// file is written under a temporary name in its directory and renamed, so
// that it is either complete or absent; and a run that ends without a
// verdict removes an older witness of the same name, so that the file
// present is always this run's.
#pragma once

#include <string>

// Throws std::logic_error naming `what` and `path` unless a file can be
// created in the directory of `path`, `path` is not a directory and it is
// not the input file. "-" (standard output) always passes. A path that
// passed may later be removed by `remove_stale_output`.
void check_output_file(const std::string& path, const std::string& input_file, const char* what);

// Writes `text` to a temporary file beside `path` and renames it to `path`.
// Throws std::runtime_error "cannot write to PATH (reason)" on failure.
void write_file_atomically(const std::string& path, const std::string& text);

// Removes `path` if it passed `check_output_file`, is a regular file and
// was not written by this run.
void remove_stale_output(const std::string& path);

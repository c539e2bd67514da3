// Files a run writes as its results: the JSON report, the witness, the
// translated system, search graphs and the exploration trace.
//
// Each is written by the rules of src/io (output_target.h, whole_file.h,
// staged_file.h, included here for the run's writers): a file is replaced
// whole under a temporary name in its own folder, so it is complete or
// absent (the old one kept), also when a second interrupt ends the run: the
// handler removes the temporary files still open (pending_files.h). A
// device or a pipe, or a path under /dev or /proc, is written in place.
//
// What this adds for a run: the paths checked before the search, the ones
// written since (a checked path not written may be removed as stale), and
// the writes that failed. A write that fails is reported, not fatal:
// `note_write_failure` prints its message on standard error and keeps it
// for the JSON report, and the run goes on to its verdict.
#pragma once

#include "io/output_target.h"
#include "io/staged_file.h"
#include "io/temporary_names.h"
#include "io/whole_file.h"

#include <string>
#include <vector>

// Lists an existing regular file at `path` for removal by a second
// interrupt until this run writes it (pending_files.h).
void remove_if_interrupted_before_written(const std::string& path);

// Throws std::logic_error "cannot write the WHAT to PATH ..." unless `path`
// can be written (check_output_writable). "-" (standard output) always
// passes. A path that passed may later be removed by `remove_stale_output`.
void check_output_file(const std::string& path, const char* what);

// Writes `text` to `path` whole (write_whole_file; "-" is not a path here).
// Throws std::runtime_error "cannot write the WHAT to PATH (reason)" on
// failure ("cannot write to PATH (reason)" without `what`), leaving no
// temporary file and the old file as it was.
void write_file_atomically(const std::string& path, const std::string& text, const char* what = nullptr);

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

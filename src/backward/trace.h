// Exploration traces: the order in which the backward search took states
// from its work set, one state text per line after a header line
// "S L k", kept in the input path plus ".trace" so that a later run can
// replay the same order. A trace is written under a temporary name and
// renamed when the run ends (output_files.h), so an older trace stays whole
// until then; a trace that cannot be written is reported and does not fail
// the run. Reading errors are input errors.
#pragma once

#include "core/bstate.h"

#include <cstddef>
#include <string>
#include <vector>

// The trace file of an input file: the input path followed by ".trace".
std::string trace_path(const std::string& input_path);

// Starts the trace file `path` with its header line.
void write_trace_header(const std::string& path, std::size_t S, std::size_t L, unsigned k);

// Appends one state text and a newline to the trace started for `path`.
void append_trace_line(const std::string& path, const BState& s);

// Puts the trace in place of the file at its path (no-op when none was
// started); a failure is reported (note_write_failure).
void close_trace();

// Reads a trace written for a net with BState::S shared and BState::L local
// states: the states after the header in file order ("#" comments and blank
// lines skipped). Throws std::logic_error naming the file for an unreadable
// file (with the system's reason), other dimensions and a malformed line
// ("trace PATH: " and the state parser's error), and run_stopped_t when a
// limit or a signal ends the reading.
std::vector<BState> read_trace(const std::string& path);

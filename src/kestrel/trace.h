// Exploration traces: the order in which the backward search took states
// from its work set, one state text per line after a header line
// "S L k", kept in the input path plus ".trace" so that a later run can
// replay the same order. Writing never fails the run; reading errors are
// input errors.
#pragma once

#include "core/bstate.h"

#include <cstddef>
#include <string>
#include <vector>

// The trace file of an input file: the input path followed by ".trace".
std::string trace_path(const std::string& input_path);

// Creates or truncates the trace file and writes its header line. A file
// that cannot be created is not reported.
void write_trace_header(const std::string& path, std::size_t S, std::size_t L, unsigned k);

// Appends one state text and a newline, opening and closing the file so
// that every line taken so far survives an interrupted run. Lines that
// cannot be written are dropped silently.
void append_trace_line(const std::string& path, const BState& s);

// Reads a trace written for a net with BState::S shared and BState::L local
// states: the states after the header in file order ("#" comments and blank
// lines skipped). Throws std::logic_error for an unreadable file or other
// dimensions, and the state parser's error for a malformed line.
std::vector<BState> read_trace(const std::string& path);

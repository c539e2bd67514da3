// The model read from standard input ("-" as the input file). Standard
// input can be read only once, but the model is read more than once (the
// engines' net, the evidence search and its checker), so its text is copied
// into an anonymous in-memory file whose /proc/self/fd path every reader
// can open. The copy lives as long as the process and leaves nothing on disk.
#pragma once

#include <string>

// Copies standard input on the first call; returns the path of the copy.
// Throws std::runtime_error when the copy cannot be made or standard input
// is no text (file_text.h), std::bad_alloc when the copy grows beyond the
// memory limit (every reader reads it into memory), and work_stopped_t
// when the run must stop (a limit, a signal: asked after every chunk).
std::string standard_input_path();

// The input path as messages show it: "-" for the copy of standard input.
std::string shown_input_name(const std::string& path);

// Whether files named after `input_file` (search graphs, exploration traces)
// can be written beside it: it names a regular file outside /dev and /proc.
bool can_write_beside(const std::string& input_file);

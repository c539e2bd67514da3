// The whole text of a file the run reads beside its model (an exploration
// trace): read in chunks that ask the run's stop, refused as the model's
// own file would be when it is no text or larger than the text cap.
#pragma once

#include <string>

// The text of the file at `path`. Throws std::logic_error "cannot read from
// input file PATH (REASON)" when it cannot be read, and run_stopped_t when a
// limit or a signal ends the read.
std::string read_input_text(const std::string& path);

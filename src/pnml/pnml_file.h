// A whole PNML file read into memory, with the system's reason when it
// cannot be (a missing file, a folder, a file without read permission), and
// the stop callback asked between blocks, so that a huge file on a slow
// disk still ends soon after a stop. The reader opens this one file and
// nothing else.
#pragma once

#include <functional>
#include <string>

// Reads `path` into `text`. Returns false with errno set when the file
// cannot be opened or read (a folder gives EISDIR); throws pnml_stopped
// when `stop` answers true.
bool read_pnml_bytes(const std::string& path, std::string& text, const std::function<bool()>& stop);

// "cannot read from input file PATH (reason)", the reason from errno.
std::string unreadable_pnml_message(const std::string& path);

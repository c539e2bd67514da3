// A whole file read into memory, with the system's reason when it cannot
// be: the one way the readers of .spec and .tts files (the engines' and the
// checker's) open their input, so that a missing file, a folder or a file
// without read permission is named as such.
#pragma once

#include <string>

// Reads `path` into `text`. Returns false with errno set when the file
// cannot be opened or read (a folder gives EISDIR).
bool read_file_text(const std::string& path, std::string& text);

// "cannot read from input file PATH (reason)", the reason from errno.
std::string unreadable_file_message(const std::string& path);

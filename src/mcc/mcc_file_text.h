// A whole file read into memory, with the system's reason when it cannot
// be: the property files and the oracle's files.
//
// Invariant: on success the text is the file's bytes, unchanged.
#pragma once

#include <string>

bool mcc_read_file(const std::string& path, std::string& text, std::string& error);

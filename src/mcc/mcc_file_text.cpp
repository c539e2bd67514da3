/*
 * Reads a whole file in binary mode through a string stream, reporting failure by return value and
 * message.
 */
#include "mcc/mcc_file_text.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

bool mcc_read_file(const std::string& path, std::string& text, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    // Assigned only here, so a failed call leaves the caller's text as it was.
    text = std::move(buffer).str();
    return true;
}

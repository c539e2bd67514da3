// Shared helpers of the fuzz targets: a private scratch directory per
// process (under $TMPDIR, else /tmp) for the files the inputs are written
// to, discarding standard output, and a hard stop for broken properties.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <streambuf>
#include <string>
#include <stdlib.h>

namespace fuzz {

// Swallows everything written to it.
class null_buffer : public std::streambuf
{
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

inline const std::string& scratch_dir()
{
    static const std::string dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kestrel-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        return pattern;
    }();
    return dir;
}

inline void remove_scratch_dir()
{
    std::error_code ec;
    std::filesystem::remove_all(scratch_dir(), ec);
}

// Creates the scratch directory (removed at a normal exit) and silences
// std::cout (the reader announces every file it opens). Called once per
// process.
inline void set_up_process()
{
    static null_buffer sink;
    (void)scratch_dir();
    std::atexit(remove_scratch_dir);
    std::cout.rdbuf(&sink);
}

// Writes `size` bytes to `name` in the scratch directory; returns its path.
inline std::string write_file(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    const std::string path = scratch_dir() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) {
        std::perror(path.c_str());
        std::abort();
    }
    return path;
}

inline std::string write_file(const std::string& name, const std::string& text)
{
    return write_file(name, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// A property every input must keep was broken: report and crash so that
// the fuzzer saves the input.
[[noreturn]] inline void fail(const std::string& what)
{
    std::fprintf(stderr, "fuzz property violated: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

inline void require(bool ok, const std::string& what)
{
    if (!ok)
        fail(what);
}

} // namespace fuzz

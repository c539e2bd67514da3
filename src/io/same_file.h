// Whether two paths name the same file: by identity (device and inode) when
// both exist, so that hard links and symbolic links are seen through, and
// by normalised absolute path otherwise (with the symbolic links of the
// folders that exist followed), so that a file not yet created is matched
// however its path is spelled.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

struct file_identity_t {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const file_identity_t& o) const { return dev == o.dev && ino == o.ino; }
};

// The identity of the existing file `path` leads to (links followed), or
// of what standard input reads from when `standard_input`.
std::optional<file_identity_t> file_identity(const std::string& path, bool standard_input = false);

// The absolute path with "." and ".." resolved and the symbolic links of the
// folders that exist followed.
std::string normal_path(const std::string& path);

// The same file: by identity when both exist, else by normal path (also
// when one of them is a link to a file not yet created). With
// `b_is_standard_input`, `b` stands for standard input, which matches only
// by identity.
bool same_file(const std::string& a, const std::string& b, bool b_is_standard_input = false);

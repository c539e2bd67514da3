/*
 * Decides whether two paths lead to one file. The device and inode pair settles it when both can
 * be read; otherwise the normalised spellings are compared. Standard input has no spelling to fall
 * back on.
 */
#include "io/same_file.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

std::optional<file_identity_t> file_identity(const std::string& path, bool standard_input)
{
    struct stat st;
    const int rc = standard_input ? ::fstat(STDIN_FILENO, &st) : ::stat(path.c_str(), &st);
    if (rc != 0)
        return std::nullopt;
    return file_identity_t{st.st_dev, st.st_ino};
}

std::string normal_path(const std::string& path)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec).lexically_normal();
    if (ec)
        return path;
    // Only the folder is resolved; the last component stays as spelled, so a final symbolic link
    // is not followed here.
    const fs::path folder = fs::weakly_canonical(absolute.parent_path(), ec);
    return ec ? absolute.string() : (folder / absolute.filename()).string();
}

bool same_file(const std::string& a, const std::string& b, bool b_is_standard_input)
{
    const std::optional<file_identity_t> ia = file_identity(a), ib = file_identity(b, b_is_standard_input);
    if (ia && ib)
        return *ia == *ib;
    if (b_is_standard_input)
        return false;
    std::error_code ec;
    const std::string ca = fs::weakly_canonical(a, ec).string();
    const std::string cb = fs::weakly_canonical(b, ec).string();
    // A failed resolution gives an empty string, and two failures must not count as a match.
    return normal_path(a) == normal_path(b) || (!ca.empty() && ca == cb);
}

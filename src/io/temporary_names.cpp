/*
 * Builds the temporary names of an output and reads the writer's pid back out of them. Both
 * directions start from the same prefix function, so a change there alters what is written and
 * what is recognised together. Parsing strips that prefix, then accepts one of two tails and
 * refuses the rest.
 */
#include "io/temporary_names.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Longer file names leave no room for the suffix within NAME_MAX (255):
// ".tmp." and ten digits of pid and ".XXXXXX" take 22 more.
constexpr std::size_t longest_plain_name = 200;

constexpr std::string_view interrupted_tail = "interrupted.";
constexpr std::size_t mkstemp_letters = 6;

// What every temporary of the file named `file_name` starts with.
std::string temporary_prefix(std::string_view file_name)
{
    // A 200-byte name grows to 222 bytes; a 201-byte name gets a 30-byte prefix instead, holding
    // 16 hex digits of hash.
    if (file_name.size() <= longest_plain_name)
        return std::string(file_name) + ".tmp.";
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a: the same on every run
    for (const char c : file_name)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(".kestrel.tmp.") + hex + ".";
}

// The pid spelled by the whole of `digits`.
std::optional<pid_t> pid_of(std::string_view digits)
{
    // Ten digits cannot overflow the 64-bit value, and refusing a leading zero also refuses pid 0,
    // which kill takes as the caller's process group.
    if (digits.empty() || digits.size() > 10 || digits[0] == '0')
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > std::numeric_limits<pid_t>::max())
        return std::nullopt;
    return static_cast<pid_t>(value);
}

bool is_mkstemp_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

std::string temporary_name(const std::string& path, const std::string& tail)
{
    const fs::path p(path);
    return (p.parent_path() / (temporary_prefix(p.filename().string()) + tail)).string();
}

std::string writer_temporary_template(const std::string& path)
{
    return temporary_name(path, std::to_string(::getpid()) + ".XXXXXX");
}

std::optional<pid_t> temporary_writer(std::string_view entry, std::string_view file_name)
{
    const std::string prefix = temporary_prefix(file_name);
    if (file_name.empty() || entry.size() <= prefix.size() || entry.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    std::string_view tail = entry.substr(prefix.size());
    // Tested before the general form: "interrupted.123456" also ends in a dot and six digits, and
    // would be refused there because "interrupted" is no pid.
    if (tail.substr(0, interrupted_tail.size()) == interrupted_tail)
        return pid_of(tail.substr(interrupted_tail.size()));
    // For "out.tmp.1234.aB3xYz" the tail is "1234.aB3xYz": the dot is at 4, 11 - 4 - 1 leaves 6
    // letters, and the pid is 1234. A second dot would fall among the letters and be refused.
    const std::size_t dot = tail.find('.');
    if (dot == std::string_view::npos || tail.size() - dot - 1 != mkstemp_letters)
        return std::nullopt;
    for (const char c : tail.substr(dot + 1))
        if (!is_mkstemp_letter(c))
            return std::nullopt;
    return pid_of(tail.substr(0, dot));
}

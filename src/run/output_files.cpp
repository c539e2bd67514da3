/*
 * Keeps track of what became of a run's output paths: checked, written or failed. A path enters
 * `checked_paths` before the search and `written_paths` after a successful write;
 * `remove_stale_output` deletes a regular file that is in the first list but not in the second.
 * One mutex guards all three lists, because several threads may report at once.
 */
#include "run/output_files.h"

#include "io/pending_files.h"

#include <filesystem>
#include <iostream>
#include <mutex>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

std::mutex files_mutex;              // guards the three lists below
std::set<std::string> checked_paths; // may be removed as stale
std::set<std::string> written_paths; // written by this run: never stale
std::vector<std::string> failures;   // failed writes, for the report

} // namespace

void check_output_file(const std::string& path, const char* what)
{
    if (path == "-")
        return;
    check_output_writable(path, what);
    // Reached only when the check did not throw, so a refused path is never removed as stale.
    const std::lock_guard<std::mutex> lock(files_mutex);
    checked_paths.insert(path);
}

void write_file_atomically(const std::string& path, const std::string& text, const char* what)
{
    write_whole_file(path, text, what);
    // A throw above skips the rest, so a path whose write failed still counts as unwritten.
    release_pending_path(path);
    const std::lock_guard<std::mutex> lock(files_mutex);
    written_paths.insert(path);
}

void remove_if_interrupted_before_written(const std::string& path)
{
    struct stat st;
    if (path != "-" && ::lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) &&
        !resolve_output(path).direct) {
        release_pending_path(path);
        register_pending_file(path);
    }
}

void remove_stale_output(const std::string& path)
{
    std::error_code ec;
    const std::lock_guard<std::mutex> lock(files_mutex);
    if (checked_paths.count(path) != 0 && written_paths.count(path) == 0 && fs::is_regular_file(path, ec))
        fs::remove(path, ec);
}

void note_write_failure(const std::string& message)
{
    // Held while printing too, so the messages of two threads come out in the list's order.
    const std::lock_guard<std::mutex> lock(files_mutex);
    failures.push_back(message);
    std::cerr << message << std::endl;
}

void record_write_failure(const std::string& message)
{
    const std::lock_guard<std::mutex> lock(files_mutex);
    failures.push_back(message);
}

std::vector<std::string> write_failures()
{
    const std::lock_guard<std::mutex> lock(files_mutex);
    return failures;
}

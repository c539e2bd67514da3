#include "cli/search_child.h"

#include "cli/driver.h"
#include "cli/options.h"
#include "cli/run_report.h"
#include "io/pending_files.h"
#include "model/spec_input.h"
#include "run/coordination.h"
#include "run/exit_status.h"
#include "run/limits.h"
#include "run/wall_limit.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char* const result_magic = "kestrel search result 1";

// The child's two files: its result, and the witness the engines write.
struct child_files_t {
    std::string result, evidence;
    int result_slot = -1, evidence_slot = -1;

    bool make()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-search.XXXXXX").string();
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0)
            return false;
        ::close(fd);
        result = pattern;
        evidence = pattern + ".evidence";
        result_slot = register_pending_file(result);
        evidence_slot = register_pending_file(evidence);
        return true;
    }
    ~child_files_t()
    {
        if (result.empty())
            return;
        std::remove(result.c_str());
        std::remove(evidence.c_str());
        release_pending_file(result_slot);
        release_pending_file(evidence_slot);
    }
};

std::string whole_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The child's run: the engines on the net, the verdict and the evidence
// into the result file. Returns the exit code: 0 with a verdict, 1 without.
int search_in_child(const petri_net_t& search_net, const std::string& name, const search_child_limits_t& limits,
                    const child_files_t& files)
{
    run_settings_t rs;
    rs.problem.input_file = name;
    rs.witness_file = files.evidence;
    rs.check = true;
    rs.wall_limit = limits.seconds;
    rs.mem_limit = limits.memory_mb;
    apply_engine_settings(rs);
    start_wall_limit(rs.wall_limit);
    if (rs.mem_limit != 0)
        set_mem_limit(rs.mem_limit);
    load_net_problem(search_net, name);
    const int status = run_engines(rs);
    if (execution_state.load() != exec_successful || (status != exit_safe && status != exit_unsafe))
        return 1;
    const std::string evidence = whole_file(files.evidence);
    if (evidence.empty())
        return 1;
    std::ofstream out(files.result, std::ios::binary | std::ios::trunc);
    out << result_magic << '\n'
        << "verdict " << (status == exit_unsafe ? "unsafe" : "safe") << '\n'
        << "decided-by " << (run_report.decided_by.empty() ? "search" : run_report.decided_by) << '\n'
        << evidence;
    out.close();
    return out ? 0 : 1;
}

// The child: never returns. Its output would mix with the answer lines, so
// both standard streams go to /dev/null.
[[noreturn]] void child_main(pid_t parent, const petri_net_t& search_net, const std::string& name,
                             const search_child_limits_t& limits, const child_files_t& files)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) // the parent died before the request
        ::_exit(1);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0 || ::dup2(null, STDERR_FILENO) < 0)
        ::_exit(1);
    int code = 1;
    try {
        code = search_in_child(search_net, name, limits, files);
    } catch (...) {
        code = 1;
    }
    ::_exit(code);
}

void reap(pid_t pid, int& status)
{
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Waits for the child; kills it when `stop` holds or its time is over.
// Returns its wait status; `killed` tells whether it was killed.
int wait_for_child(pid_t pid, const search_child_limits_t& limits, const std::function<bool()>& stop, bool& killed)
{
    const auto kill_at = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                              std::chrono::duration<double>(limits.kill_after));
    int status = 0;
    killed = false;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR))
            return status;
        if ((stop && stop()) || std::chrono::steady_clock::now() >= kill_at) {
            ::kill(pid, SIGKILL);
            reap(pid, status);
            killed = true;
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

search_child_result_t read_result(const std::string& text)
{
    search_child_result_t r;
    std::vector<std::string> head;
    std::size_t at = 0;
    while (head.size() < 3 && at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            break;
        head.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    if (head.size() < 3 || head[0] != result_magic || (head[1] != "verdict safe" && head[1] != "verdict unsafe") ||
        head[2].rfind("decided-by ", 0) != 0) {
        r.why = "the child's result is unreadable";
        return r;
    }
    r.status = head[1] == "verdict safe" ? search_child_result_t::safe : search_child_result_t::unsafe;
    r.decided_by = head[2].substr(11);
    r.evidence = text.substr(at);
    return r;
}

} // namespace

search_child_result_t run_search_child(const petri_net_t& search_net, const std::string& name,
                                       const search_child_limits_t& limits, const std::function<bool()>& stop)
{
    search_child_result_t r;
    child_files_t files;
    if (!files.make()) {
        r.why = "no temporary file for the child";
        return r;
    }
    std::cout.flush(); // nothing buffered may be written twice
    std::cerr.flush();
    std::fflush(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        r.why = "fork failed";
        return r;
    }
    if (pid == 0)
        child_main(parent, search_net, name, limits, files);
    bool killed = false;
    const int status = wait_for_child(pid, limits, stop, killed);
    if (killed) {
        r.why = "stopped";
        return r;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        r.why = "no verdict";
        return r;
    }
    return read_result(whole_file(files.result));
}

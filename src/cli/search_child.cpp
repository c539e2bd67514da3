#include "cli/search_child.h"

#include "cli/driver.h"
#include "cli/options.h"
#include "cli/run_report.h"
#include "model/spec_input.h"
#include "run/coordination.h"
#include "run/exit_status.h"
#include "run/limits.h"
#include "run/wall_limit.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The child's result follows its evidence on the pipe: these three lines,
// the verdict and what decided it. A child that ends without them has no
// verdict.
const char* const result_magic = "kestrel search result 1\n";

// The child's exit codes, which only its parent reads.
constexpr int child_verdict = 0;    // the result follows the evidence on the pipe
constexpr int child_no_verdict = 1; // no verdict, or no evidence that passed its check

bool write_all(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The child's run: the engines on the net; the evidence goes to the pipe
// (as /dev/fd/N, which the output files write in place), then the result.
// Returns the exit code.
int search_in_child(const petri_net_t& search_net, const std::string& name, const search_child_limits_t& limits,
                    int out)
{
    run_settings_t rs;
    rs.problem.input_file = name;
    rs.witness_file = "/dev/fd/" + std::to_string(out);
    rs.check = true;
    rs.wall_limit = limits.seconds;
    rs.mem_limit = limits.memory_mb;
    apply_engine_settings(rs);
    start_wall_limit(rs.wall_limit);
    if (rs.mem_limit != 0)
        set_mem_limit(rs.mem_limit);
    load_net_problem(search_net, name);
    const int status = run_engines(rs);
    if (execution_state.load() != exec_successful || (status != exit_safe && status != exit_unsafe) ||
        !run_report.evidence_found.present || !run_report.evidence_found.checked)
        return child_no_verdict;
    const std::string result = std::string(result_magic) + "verdict " + (status == exit_unsafe ? "unsafe" : "safe") +
                               "\ndecided-by " + (run_report.decided_by.empty() ? "search" : run_report.decided_by) +
                               "\n";
    return write_all(out, result) ? child_verdict : child_no_verdict;
}

// The child: never returns. Its output would mix with the answer lines, so
// both standard streams go to /dev/null.
[[noreturn]] void child_main(pid_t parent, const petri_net_t& search_net, const std::string& name,
                             const search_child_limits_t& limits, int out)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) // the parent died before the request
        ::_exit(child_no_verdict);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0 || ::dup2(null, STDERR_FILENO) < 0)
        ::_exit(child_no_verdict);
    int code = child_no_verdict;
    try {
        code = search_in_child(search_net, name, limits, out);
    } catch (...) {
        code = child_no_verdict;
    }
    ::_exit(code);
}

void reap(pid_t pid, int& status)
{
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Appends what the pipe holds; false at its end (or on an error).
bool read_some(int fd, std::string& text)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return false;
    }
}

// Reads the child's output while it runs; kills it when `stop` holds or its
// time is over. True when it ended by itself (its wait status in `status`,
// its whole output in `text`); false when it was killed.
bool wait_for_child(pid_t pid, int in, const search_child_limits_t& limits, const std::function<bool()>& stop,
                    int& status, std::string& text)
{
    const auto kill_at = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                              std::chrono::duration<double>(limits.kill_after));
    bool open = true;
    for (;;) {
        if ((stop && stop()) || std::chrono::steady_clock::now() >= kill_at) {
            ::kill(pid, SIGKILL);
            reap(pid, status);
            return false;
        }
        if (open) {
            pollfd p{in, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0)
                open = read_some(in, text);
        } else {
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid)
                return true;
            if (done < 0 && errno != EINTR)
                return false;
            ::poll(nullptr, 0, 10);
        }
    }
}

// The evidence and the result after it.
search_child_result_t read_result(const std::string& text)
{
    search_child_result_t r;
    const std::size_t at = text.rfind(result_magic);
    if (at == std::string::npos) {
        r.why = "no verdict";
        return r;
    }
    const std::string tail = text.substr(at + std::string(result_magic).size());
    const std::size_t eol = tail.find('\n');
    const std::string verdict = tail.substr(0, eol);
    const std::string decided = eol == std::string::npos ? "" : tail.substr(eol + 1);
    if ((verdict != "verdict safe" && verdict != "verdict unsafe") || decided.rfind("decided-by ", 0) != 0 ||
        decided.back() != '\n') {
        r.why = "the child's result is unreadable";
        return r;
    }
    r.status = verdict == "verdict safe" ? search_child_result_t::safe : search_child_result_t::unsafe;
    r.decided_by = decided.substr(11, decided.size() - 12);
    r.evidence = text.substr(0, at);
    return r;
}

struct pipe_t {
    int fd[2] = {-1, -1};
    ~pipe_t()
    {
        for (const int f : fd)
            if (f >= 0)
                ::close(f);
    }
};

} // namespace

search_child_result_t run_search_child(const petri_net_t& search_net, const std::string& name,
                                       const search_child_limits_t& limits, const std::function<bool()>& stop)
{
    search_child_result_t r;
    pipe_t p;
    if (::pipe2(p.fd, O_CLOEXEC) != 0) {
        r.why = "no pipe for the child";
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
    if (pid == 0) {
        ::close(p.fd[0]);
        child_main(parent, search_net, name, limits, p.fd[1]);
    }
    ::close(p.fd[1]);
    p.fd[1] = -1; // the pipe ends when the child does
    int status = 0;
    std::string text;
    if (!wait_for_child(pid, p.fd[0], limits, stop, status, text)) {
        r.why = "stopped";
        return r;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != child_verdict) {
        r.why = "no verdict";
        return r;
    }
    return read_result(text);
}

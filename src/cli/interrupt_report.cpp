/*
 * Leaves a JSON report and a closing line behind when a run is cut off, and holds the note that
 * goes with a first interrupt. Ordinary code calls prepare_interrupt_report, which does the work
 * that needs strings, JSON or path lookup and publishes the result as a slot index. While the run
 * goes on, the mark functions stamp when phases begin and which searches started.
 * finish_interrupted_run then takes the slot, adds times and counters as they stand at that
 * moment, and writes everything out from a fixed buffer.
 */
#include "cli/interrupt_report.h"

#include "cli/json_report.h"
#include "cli/run_report.h"
#include "cli/run_settings.h"
#include "run/counters.h"
#include "run/exit_status.h"
#include "run/output_files.h"
#include "run/pending_files.h"
#include "run/proc_memory.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

const char* const note_before_search = "a second Ctrl-C ends the run at once (no verdict, exit status 5)\n";
const char* const note_concurrent = "the forward search stops; the backward search goes on and gives the verdict; "
                                    "a second Ctrl-C ends the run at once (no verdict, exit status 5)\n";
const char* const note_forward_alone = "the forward search stops; unless it has found the target, the run ends "
                                       "without a verdict; a second Ctrl-C ends it at once (exit status 5)\n";
const char* const note_forward_then_backward = "the forward search stops; the backward search runs next and gives "
                                               "the verdict; a second Ctrl-C ends the run at once (no verdict, exit "
                                               "status 5)\n";
const char* const note_backward = "no forward search runs, so this stops nothing: the backward search goes on; a "
                                  "second Ctrl-C ends the run at once (no verdict, exit status 5)\n";
const char* const note_evidence = "the search for evidence goes on; a second Ctrl-C ends the run at once (no "
                                  "verdict, exit status 5)\n";

namespace {

// Only the pointer is stored, so a text set here must stay alive for as long as the handler may
// read it; the constants above do.
std::atomic<const char*> current_note{note_before_search};

// Everything the handler writes, ready before it runs. Two copies take
// turns, so that preparing one never changes the one the handler may read.
struct prepared_t {
    std::string fixed;      // the report's members known beforehand, without braces
    bool report = false;    // a JSON report is asked for
    bool to_stdout = false; // "-": written to standard output
    bool direct = false;    // a device or pipe: written in place
    bool keep_mode = false; // an existing file's permissions are kept
    mode_t mode = 0;
    std::string target;                         // the file the report goes to
    std::string temp;                           // its temporary name
    int final_line_fd = -1;                     // quiet mode: where the final line goes
    std::int64_t start_wall = 0, start_cpu = 0; // when main started (ns)
};

prepared_t slots[2];
std::atomic<int> active{-1}; // the slot the handler reads; -1: nothing to write
// Clock readings in nanoseconds at the start of each phase; a wall value of 0 means that the phase
// has not begun.
std::atomic<std::int64_t> search_wall{0}, search_cpu{0}, evidence_wall{0}, evidence_cpu{0};
std::atomic<bool> forward_started{false}, backward_started{false};

// An atomic that used a lock could deadlock when the signal lands on the thread holding that lock.
static_assert(std::atomic<std::int64_t>::is_always_lock_free && std::atomic<const char*>::is_always_lock_free,
              "the handler reads them");

std::int64_t clock_ns(clockid_t clock) noexcept
{
    // Zeroed first, so a failing clock call yields 0 and not an indeterminate value.
    timespec t{};
    ::clock_gettime(clock, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

std::int64_t seconds_to_ns(double seconds)
{
    return static_cast<std::int64_t>(seconds * 1e9);
}

// A text built in a fixed buffer without allocating (async-signal-safe).
struct text_buffer_t {
    // Text that does not fit is dropped at the end of the array; nothing grows or reports it. New
    // members must keep the times and both searches within this size.
    char data[2048];
    std::size_t size = 0;

    void add(const char* text) noexcept
    {
        for (; *text != '\0' && size < sizeof data; ++text)
            data[size++] = *text;
    }
    void add_number(std::uint64_t value) noexcept
    {
        // A 64-bit value has at most 20 digits. They come out lowest first, so 305 is stored as 5,
        // 0, 3 and copied backwards.
        char digits[24];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (n > 0 && size < sizeof data)
            data[size++] = digits[--n];
    }
    // Seconds with six decimals; a negative span counts as 0.
    void add_seconds(std::int64_t ns) noexcept
    {
        // For example, 1234567890 ns is 1234567 us, written as 1.234567; the nanoseconds left over
        // are cut off, not rounded.
        const std::uint64_t us = ns > 0 ? static_cast<std::uint64_t>(ns) / 1000 : 0;
        add_number(us / 1000000);
        add(".");
        // Filled from the right over zeros, so that 42 us keeps its leading zeros and reads
        // 000042.
        char fraction[7] = "000000";
        std::uint64_t rest = us % 1000000;
        for (int i = 5; i >= 0; --i, rest /= 10)
            fraction[i] = static_cast<char>('0' + rest % 10);
        add(fraction);
    }
    void add_phase(const char* name, std::int64_t wall, std::int64_t cpu) noexcept
    {
        add("\"");
        add(name);
        add("\":{\"wall\":");
        add_seconds(wall);
        add(",\"cpu\":");
        add_seconds(cpu);
        add("}");
    }
    void add_member(const char* name, std::uint64_t value) noexcept
    {
        // The comma comes first, so a member can only follow another one, never open an object.
        add(",\"");
        add(name);
        add("\":");
        add_number(value);
    }
};

// The report's times: reading until the search started, searching until
// the evidence phase started, the evidence phase, and the total.
void add_times(text_buffer_t& b, const prepared_t& p) noexcept
{
    // A phase still running ends now, and one not begun counts as 0. With the start at 0 s, the
    // search at 2 s, no evidence phase and the interrupt at 5 s, this gives reading 2, searching
    // 3, evidence 0 and total 5.
    const std::int64_t wall = clock_ns(CLOCK_MONOTONIC), cpu = clock_ns(CLOCK_PROCESS_CPUTIME_ID);
    const std::int64_t sw = search_wall.load(), sc = search_cpu.load();
    const std::int64_t ew = evidence_wall.load(), ec = evidence_cpu.load();
    b.add(",\"time\":{");
    b.add_phase("reading", (sw != 0 ? sw : wall) - p.start_wall, (sw != 0 ? sc : cpu) - p.start_cpu);
    b.add(",");
    b.add_phase("searching", sw == 0 ? 0 : (ew != 0 ? ew : wall) - sw, sw == 0 ? 0 : (ew != 0 ? ec : cpu) - sc);
    b.add(",");
    b.add_phase("evidence", ew == 0 ? 0 : wall - ew, ew == 0 ? 0 : cpu - ec);
    b.add(",");
    b.add_phase("total", wall - p.start_wall, cpu - p.start_cpu);
    b.add("}");
}

// The counters are read one by one while the engines may still be counting, so they need not all
// belong to the same instant.
void add_searches(text_buffer_t& b) noexcept
{
    b.add(",\"forward\":{\"ran\":");
    b.add(forward_started.load() ? "true" : "false");
    b.add(",\"finished_first\":false");
    b.add_member("iterations", f_its.load());
    b.add_member("accelerations", accelerations.load());
    b.add_member("max_acceleration_depth", max_accel_depth.load());
    b.add_member("max_depth", ctr_fw_maxdepth.load());
    b.add_member("max_width", ctr_fw_maxwidth.load());
    b.add(",\"state_blocked\":");
    b.add(fw_state_blocked.load() ? "true" : "false");
    b.add("},\"backward\":{\"ran\":");
    b.add(backward_started.load() ? "true" : "false");
    b.add(",\"finished_first\":false");
    b.add_member("work_iterations", witeration.load());
    b.add_member("prune_iterations", piteration.load());
    b.add_member("new_states", ctr_state_new.load());
    b.add_member("max_depth", ctr_bw_maxdepth.load());
    b.add_member("max_width", ctr_bw_maxwidth.load());
    b.add("}");
}

// Joins the two halves into one object: the fixed members come without braces, and the dynamic
// text starts with a comma, so the fixed part must not be empty. The first failing write skips the
// rest.
bool write_report(int fd, const prepared_t& p, const text_buffer_t& dynamic) noexcept
{
    return write_fully(fd, "{", 1) && write_fully(fd, p.fixed.data(), p.fixed.size()) &&
           write_fully(fd, dynamic.data, dynamic.size) && write_fully(fd, "}\n", 2);
}

void write_report_file(const prepared_t& p, const text_buffer_t& dynamic) noexcept
{
    if (p.to_stdout) {
        write_report(STDOUT_FILENO, p, dynamic);
        return;
    }
    if (p.direct) {
        // A device or pipe cannot be replaced by a rename, so it is opened as it is, without
        // creating anything.
        const int fd = ::open(p.target.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {
            write_report(fd, p, dynamic);
            ::close(fd);
        }
        return;
    }
    // Written under the temporary name and renamed at the end, so the target holds either its
    // former content or the whole report. O_EXCL makes the open fail if that name is already
    // taken.
    const int fd = ::open(p.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    bool ok = write_report(fd, p, dynamic) && (!p.keep_mode || ::fchmod(fd, p.mode) == 0);
    // The close stands first in the condition so that it happens even after a failed write.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(p.temp.c_str(), p.target.c_str()) != 0)
        ::unlink(p.temp.c_str());
}

// The members of the report known beforehand, without the braces.
std::string fixed_members(const run_report_t& report)
{
    // Works on a copy, with any verdict, message and evidence reset, since the interrupted run
    // gives none.
    run_report_t r = report;
    r.status = status_interrupted;
    r.exit_status = exit_terminated;
    r.message.clear();
    r.decided_by.clear();
    r.evidence_found = evidence_summary_t();
    r.write_errors = write_failures();
    nlohmann::json j = json_report(r);
    // These members are appended at the interrupt with their values of that time; left in here,
    // their keys would appear twice.
    for (const char* dynamic : {"time", "peak_rss_kib", "forward", "backward"})
        j.erase(dynamic);
    // Invalid UTF-8, which a file name may contain, is replaced instead of making dump throw.
    const std::string text = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Drops the outer braces: {"a":1} becomes "a":1.
    return text.substr(1, text.size() - 2);
}

void fill(prepared_t& p, const run_settings_t& s, const run_report_t& report)
{
    // A slot is reused on later calls, so nothing of its former content may remain.
    p = prepared_t();
    p.report = !s.json_file.empty() && !s.json_refused;
    // With the witness on standard output, the final line goes to standard error to keep the two
    // apart.
    p.final_line_fd = !s.quiet ? -1 : s.witness_file == "-" ? STDERR_FILENO : STDOUT_FILENO;
    p.start_wall = seconds_to_ns(report.start.wall);
    p.start_cpu = seconds_to_ns(report.start.cpu);
    if (!p.report)
        return;
    p.fixed = fixed_members(report);
    p.to_stdout = s.json_file == "-";
    if (p.to_stdout)
        return;
    const output_target_t t = resolve_output(s.json_file);
    p.target = t.path;
    p.direct = t.direct;
    p.keep_mode = t.exists;
    p.mode = t.mode;
    // The process id keeps runs that write to the same target from sharing a temporary name.
    p.temp = temporary_name(t.path, "interrupted." + std::to_string(::getpid()));
}

} // namespace

void prepare_interrupt_report(const run_settings_t& settings, const run_report_t& report)
{
    if (settings.json_file.empty() && !settings.quiet && settings.witness_file.empty())
        return;
    remove_if_interrupted_before_written(settings.witness_file);
    // Picks the slot not in use: -1 and 1 lead to 0, and 0 leads to 1. It is published only once
    // filled, so an interrupt during the filling still finds the former slot whole. The load and
    // the store are separate steps, so calls must not overlap.
    const int next = active.load() == 0 ? 1 : 0;
    fill(slots[next], settings, report);
    active.store(next);
}

void mark_search_phase()
{
    // The CPU time is stored before the wall time because add_times tests the wall value: once
    // that is non-zero, the CPU value is there too. The evidence phase keeps the same order.
    search_cpu = clock_ns(CLOCK_PROCESS_CPUTIME_ID);
    search_wall = clock_ns(CLOCK_MONOTONIC);
}

void mark_evidence_phase()
{
    evidence_cpu = clock_ns(CLOCK_PROCESS_CPUTIME_ID);
    evidence_wall = clock_ns(CLOCK_MONOTONIC);
}

void mark_search_started(bool forward, bool backward)
{
    // Flags are only ever raised: a forward stage followed by a backward one leaves both true.
    forward_started = forward_started.load() || forward;
    backward_started = backward_started.load() || backward;
}

void disarm_interrupt_report()
{
    // From here on an interrupt still removes pending files but writes neither report nor final
    // line.
    active.store(-1);
}

void finish_interrupted_run() noexcept
{
    remove_pending_files();
    // The exchange hands the slot to one caller; a second call gets -1 and writes nothing.
    const int slot = active.exchange(-1);
    if (slot < 0)
        return;
    const prepared_t& p = slots[slot];
    if (p.report) {
        text_buffer_t dynamic;
        dynamic.add_member("peak_rss_kib", proc_memory_kib(vm_hwm));
        add_times(dynamic, p);
        add_searches(dynamic);
        write_report_file(p, dynamic);
    }
    // The length given below, 24, counts the newline and must change with the text.
    if (p.final_line_fd >= 0)
        write_fully(p.final_line_fd, "NO VERDICT: INTERRUPTED\n", 24);
}

const char* first_interrupt_note_of(run_mode_t mode)
{
    switch (mode) {
    case run_mode_t::forward:
        return note_forward_alone;
    case run_mode_t::backward:
        return note_backward;
    case run_mode_t::forward_then_backward:
        return note_forward_then_backward;
    default:
        return note_concurrent;
    }
}

void set_first_interrupt_note(const char* note)
{
    current_note.store(note);
}

const char* first_interrupt_note() noexcept
{
    return current_note.load();
}

/*
 * Draws a progress line on standard error from a helper thread while the rest of the program keeps
 * printing. The constructor puts wrapping buffers under the streams before it starts the thread,
 * and `stop` goes the other way: end the thread, clear the line, restore the buffers. `line_mutex`
 * keeps draws and stream writes apart, while `line_shown` is atomic so that the signal handler can
 * clear the line without the lock.
 */
#include "cli/status_line.h"

#include "cli/run_report.h"
#include "cli/run_settings.h"
#include "core/types.h"
#include "run/counters.h"
#include "run/output_files.h"
#include "run/proc_memory.h"
#include "run/run_threads.h"

#include <atomic>
#include <boost/thread/thread.hpp>
#include <iostream>
#include <memory>
#include <mutex>
#include <streambuf>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr double first_draw_seconds = 2; // a shorter run shows nothing
constexpr double redraw_seconds = 1;
constexpr unsigned poll_ms = 100;

std::mutex line_mutex;               // a draw, and every write through the streams
std::atomic<bool> line_shown{false}; // the line is on the terminal
std::atomic<const char*> status_phase{"searching"};

static_assert(std::atomic<bool>::is_always_lock_free, "the handler reads it");

// Clears the line; the caller holds `line_mutex` or is the signal handler.
void clear_shown() noexcept
{
    // The exchange lets only one caller write the sequence for a shown line, even when the handler
    // breaks in. Its 4 bytes are carriage return, escape, [ and K.
    if (line_shown.exchange(false))
        write_fully(STDERR_FILENO, "\r\033[K", 4);
}

// A stream buffer that clears the line before it passes anything on.
class clearing_buf_t : public std::streambuf
{
public:
    explicit clearing_buf_t(std::streambuf* inner) : inner_(inner) {}
    std::streambuf* inner() const { return inner_; }

protected:
    // This buffer has no put area, so single characters arrive here at once and nothing waits in
    // it unseen by the lock.
    int_type overflow(int_type c) override
    {
        const std::lock_guard<std::mutex> lock(line_mutex);
        clear_shown();
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        return inner_->sputc(traits_type::to_char_type(c));
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        const std::lock_guard<std::mutex> lock(line_mutex);
        clear_shown();
        return inner_->sputn(s, n);
    }
    int sync() override
    {
        // Flushing needs no clear: putting the text cleared the line, and a draw flushes wrapped
        // standard output before it shows the line again.
        const std::lock_guard<std::mutex> lock(line_mutex);
        return inner_->pubsync();
    }

private:
    std::streambuf* inner_;
};

// The streams wrapped while the line is enabled, with their own buffers.
struct wrapping_t {
    std::vector<std::unique_ptr<clearing_buf_t>> buffers;
    std::vector<std::pair<std::ostream*, std::streambuf*>> streams;
    std::streambuf* standard_output = nullptr; // flushed before a draw
};
wrapping_t status_wrapping;

void wrap_streams()
{
    std::streambuf* const out = std::cout.rdbuf();
    std::vector<std::ostream*> targets{&std::cerr, &std::clog};
    if (::isatty(STDOUT_FILENO) != 0 && out != nullptr) {
        // A channel that shares standard output's buffer ends on the same terminal, so it is
        // wrapped too; one with another buffer is left alone.
        for (std::ostream* s : {&std::cout, &statsout, &fwinfo, &preinf, &bout, &dout})
            if (s->rdbuf() == out)
                targets.push_back(s);
        status_wrapping.standard_output = out;
    }
    for (std::ostream* s : targets) {
        std::streambuf* inner = s->rdbuf();
        clearing_buf_t* wrapper = nullptr;
        // Streams with the same inner buffer share one wrapper.
        for (const auto& b : status_wrapping.buffers)
            if (b->inner() == inner)
                wrapper = b.get();
        if (wrapper == nullptr)
            wrapper = status_wrapping.buffers.emplace_back(std::make_unique<clearing_buf_t>(inner)).get();
        status_wrapping.streams.emplace_back(s, inner);
        s->rdbuf(wrapper);
    }
}

void unwrap_streams()
{
    // The streams need their own buffers back before the assignment below destroys the wrappers
    // they point to.
    for (const auto& [stream, inner] : status_wrapping.streams)
        stream->rdbuf(inner);
    status_wrapping = wrapping_t();
}

unsigned terminal_width()
{
    // Asked again at each draw, so a resized window is followed; 80 stands in when the call fails
    // or reports no columns.
    winsize w{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col > 0)
        return w.ws_col;
    return 80;
}

std::string status_text(double elapsed)
{
    // Whole seconds, rounded down: 125.7 shows as 2:05.
    const auto seconds = static_cast<unsigned long>(elapsed);
    std::string text = "kestrel: " + std::to_string(seconds / 60) + ":" + (seconds % 60 < 10 ? "0" : "") +
                       std::to_string(seconds % 60) + " " + status_phase.load();
    if (fw_qsz != 0)
        text += ", forward " + std::to_string(fw_qsz) + " states";
    if (witeration != 0)
        text += ", backward " + std::to_string(msz + nsz) + " states (" + std::to_string(witeration) + " expanded)";
    text += ", " + std::to_string(proc_memory_kib(vm_rss) >> 10) + " MB";
    return text;
}

void draw_status(double elapsed)
{
    std::string text = status_text(elapsed);
    // Within the terminal's width: a wrapped line could not be cleared.
    const unsigned width = terminal_width();
    // At width 80 the text is cut to 79 bytes, which leaves the last column free.
    if (text.size() >= width)
        text.resize(width > 1 ? width - 1 : 0);
    text = "\r" + text + "\033[K";
    const std::lock_guard<std::mutex> lock(line_mutex);
    // This flushes the inner buffer, not the wrapper, whose `sync` would lock `line_mutex` a
    // second time in this thread.
    if (status_wrapping.standard_output != nullptr)
        status_wrapping.standard_output->pubsync(); // what standard output holds comes first
    if (write_fully(STDERR_FILENO, text.data(), text.size()))
        line_shown = true;
}

// The drawing thread; ends when interrupted (its sleep).
void draw_until_stopped()
{
    double last = 0;
    for (;;) {
        boost::this_thread::sleep(boost::posix_time::milliseconds(poll_ms));
        const double elapsed = time_since(run_report.start).wall;
        // `last` starts at 0, so the first draw comes at about 2 seconds; each later one waits for
        // the first poll that finds a full second gone.
        if (elapsed >= first_draw_seconds && elapsed - last >= redraw_seconds) {
            draw_status(elapsed);
            last = elapsed;
        }
    }
}

boost::thread drawer;

} // namespace

bool status_line_wanted(const run_settings_t& s)
{
    return ::isatty(STDERR_FILENO) != 0 && !s.quiet && s.json_file != "-";
}

status_line_t::status_line_t(const run_settings_t& settings)
{
    if (!status_line_wanted(settings))
        return;
    wrap_streams();
    try {
        drawer = start_thread(helper_stack_bytes, [] { run_helper(draw_until_stopped); });
    } catch (const std::exception&) {
        // The streams were wrapped before the start was tried, so a failed start has to undo that;
        // `running_` stays false and `stop` then does nothing.
        unwrap_streams(); // no line, and the run goes on without it
        return;
    }
    running_ = true;
}

status_line_t::~status_line_t()
{
    stop();
}

void status_line_t::stop()
{
    // Lets the destructor run after an explicit `stop` without joining twice.
    if (!running_)
        return;
    running_ = false;
    drawer.interrupt();
    // The clear below is final only after the join, when no draw can follow it.
    drawer.join();
    {
        const std::lock_guard<std::mutex> lock(line_mutex);
        clear_shown();
    }
    unwrap_streams();
}

void set_status_phase(const char* p)
{
    // Keeps the pointer and not the text, so the characters must outlive later draws.
    status_phase = p;
}

void clear_status_line() noexcept
{
    // Takes no lock: the thread that the handler interrupted may hold `line_mutex`, and waiting
    // for it would hang.
    clear_shown();
}

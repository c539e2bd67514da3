#include "run/wall_limit.h"

#include "run/coordination.h"
#include "run/limits.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Never destroyed: the detached watchdog may still wait on it while the
// process ends.
struct watch_t {
    std::mutex mutex;
    std::condition_variable changed;
    bool disarmed = false; // under mutex
};
watch_t& the_watch()
{
    static watch_t* w = new watch_t;
    return *w;
}
std::atomic<bool> reached{false};

void watch(std::chrono::steady_clock::time_point deadline)
{
    watch_t& w = the_watch();
    std::unique_lock<std::mutex> lock(w.mutex);
    if (w.changed.wait_until(lock, deadline, [&w] { return w.disarmed; }))
        return;
    int running = exec_successful;
    if (execution_state.compare_exchange_strong(running, exec_timeout)) {
        reached = true;
        say_on_stderr("wall-clock limit reached; execution state changed to TIMEOUT\n");
    }
}

} // namespace

void start_wall_limit(unsigned seconds)
{
    if (seconds == 0)
        return;
    the_watch(); // made before the thread starts
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // Detached: it ends at the deadline or when disarmed, whichever comes
    // first, and holds nothing the end of the process needs.
    std::thread(watch, deadline).detach();
}

void disarm_wall_limit()
{
    watch_t& w = the_watch();
    {
        const std::lock_guard<std::mutex> lock(w.mutex);
        w.disarmed = true;
    }
    w.changed.notify_all();
}

bool wall_limit_reached() { return reached.load(); }

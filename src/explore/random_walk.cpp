#include "explore/random_walk.h"

#include "explore/enabled_set.h"
#include "explore/firing.h"
#include "explore/walk_random.h"

#include <algorithm>
#include <new>
#include <span>

const char* walk_status_name(walk_status_t s)
{
    switch (s) {
    case walk_status_t::observer_done:
        return "observer done";
    case walk_status_t::steps_budget:
        return "out of steps";
    case walk_status_t::stopped:
        return "stopped";
    case walk_status_t::out_of_memory:
        return "out of memory";
    case walk_status_t::dead_initial:
        return "dead initial marking";
    }
    return "?";
}

namespace {

// The walks under way: `cur` and `enabled` are the walk's marking and its
// enabled transitions, `run` the transitions fired since the walk started,
// `moved` the places a firing touched since then (marked in `is_moved`),
// which a new walk puts back to their initial counts.
struct walks_t {
    const explore_net_t& net;
    explore_observer_t* observer;
    const walk_settings_t& settings;
    walk_result_t& result;
    walk_random_t random;
    std::vector<tokens_t> cur;
    enabled_set_t enabled;
    firing_buffers_t buffers;
    std::vector<unsigned> run, moved;
    std::vector<tokens_t> before;
    std::vector<char> is_moved;

    walks_t(const explore_net_t& n, explore_observer_t* o, const walk_settings_t& s, walk_result_t& r)
        : net(n), observer(o), settings(s), result(r), random(s.seed), cur(n.initial), enabled(n), buffers(n),
          is_moved(n.places, 0)
    {
        enabled.refresh_all(net, cur.data());
        run.reserve(std::min<std::uint64_t>(std::max<std::uint64_t>(settings.max_depth, 1), 1 << 20));
    }

    bool end(walk_status_t s)
    {
        result.status = s;
        return false;
    }

    explore_seen_t seen() const { return {cur, nullptr, no_marking, run, true}; }

    // The marking reached (or started from) shown to the observer, then its
    // enabled transitions.
    bool observe()
    {
        if (observer && !observer->marking(seen()))
            return end(walk_status_t::observer_done);
        for (const unsigned t : enabled.list)
            result.ever_enabled[t] = 1;
        if (observer && !observer->enabled(seen(), enabled.list))
            return end(walk_status_t::observer_done);
        return true;
    }

    // One firing drawn among the enabled transitions. False ends the walk
    // (`go_on` false: and all walks).
    bool step(bool& go_on)
    {
        if (result.steps >= settings.max_steps) {
            go_on = end(walk_status_t::steps_budget);
            return false;
        }
        if (++result.steps % std::max<std::uint64_t>(settings.stop_interval, 1) == 0 && settings.stop &&
            settings.stop()) {
            go_on = end(walk_status_t::stopped);
            return false;
        }
        const unsigned t = enabled.list[random.below(enabled.list.size())];
        if (!fire_in_place(net, t, cur.data(), buffers)) {
            ++result.overflows;
            return false;
        }
        run.push_back(t);
        const std::span<const unsigned> touched(net.touched_place.data() + net.touched_begin[t],
                                                net.touched_begin[t + 1] - net.touched_begin[t]);
        for (const unsigned p : touched) {
            result.max_tokens[p] = std::max(result.max_tokens[p], cur[p]);
            if (!is_moved[p]) {
                is_moved[p] = 1;
                moved.push_back(p);
            }
        }
        enabled.refresh(net, cur.data(), touched, buffers.saved.data());
        go_on = observe();
        return go_on;
    }

    // Back to the initial marking, the enabled set refreshed from the places moved.
    void restart()
    {
        before.clear();
        for (const unsigned p : moved) {
            before.push_back(cur[p]);
            cur[p] = net.initial[p];
            is_moved[p] = 0;
        }
        enabled.refresh(net, cur.data(), moved, before.data());
        moved.clear();
        run.clear();
    }

    // One walk from the initial marking. False ends all walks.
    bool walk()
    {
        ++result.walks;
        restart();
        if (!observe())
            return false;
        if (enabled.list.empty())
            return end(walk_status_t::dead_initial);
        const std::uint64_t depth = std::max<std::uint64_t>(settings.max_depth, 1);
        for (bool go_on = true; run.size() < depth;) {
            if (enabled.list.empty()) {
                ++result.deadlocks;
                return true;
            }
            if (!step(go_on))
                return go_on;
        }
        return true;
    }
};

} // namespace

walk_result_t random_walks(const explore_net_t& net, explore_observer_t* observer, const walk_settings_t& settings)
{
    walk_result_t r;
    try {
        r.max_tokens = net.initial;
        r.ever_enabled.assign(net.transitions, 0);
        walks_t w(net, observer, settings, r);
        while (w.walk()) {
        }
    } catch (const std::bad_alloc&) {
        r.status = walk_status_t::out_of_memory;
    }
    return r;
}

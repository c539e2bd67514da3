/*
 * Explores the markings of a net with the store itself as the queue: ids follow the order of
 * storing, and the main loop expands them in ascending order while successors are appended behind.
 * A single working marking moves from id to id, is fired in place for each enabled transition,
 * looked up in packed form and then restored. The steps return false when the exploration has to
 * end, and the status is set by then. The entry function prepares the store with its limits and
 * turns a failed allocation into a status.
 */
#include "explore/breadth_first.h"

#include "explore/enabled_set.h"
#include "explore/firing.h"
#include "explore/working_marking.h"

#include <algorithm>
#include <cassert>
#include <new>

const char* explore_status_name(explore_status_t s)
{
    switch (s) {
    case explore_status_t::complete:
        return "complete";
    case explore_status_t::complete_from_least:
        return "complete from the least initial marking";
    case explore_status_t::observer_done:
        return "observer done";
    case explore_status_t::markings_budget:
        return "out of markings";
    case explore_status_t::bytes_budget:
        return "out of bytes";
    case explore_status_t::out_of_memory:
        return "out of memory";
    case explore_status_t::stopped:
        return "stopped";
    case explore_status_t::overflow:
        return "overflow";
    }
    return "?";
}

namespace {

// One exploration under way. `wm` holds the marking being expanded, counts
// and packed form (both patched while a successor is looked up, restored
// after); max_ones bounds the 1-bit places any stored marking marks.
struct bfs_t {
    const explore_net_t& net;
    explore_observer_t* observer;
    const explore_settings_t& settings;
    marking_store_t& store;
    explore_result_t& result;
    working_marking_t wm;
    enabled_set_t enabled;
    firing_buffers_t buffers;
    std::vector<unsigned> fireable, changed;
    std::vector<tokens_t> before; // the counts of the changed places before
    std::uint32_t max_ones = 0;
    std::uint64_t work = 0;

    bfs_t(const explore_net_t& n, explore_observer_t* o, const explore_settings_t& s, marking_store_t& st,
          explore_result_t& r)
        : net(n), observer(o), settings(s), store(st), result(r), wm(n.initial), enabled(n), buffers(n)
    {
    }

    bool end(explore_status_t s)
    {
        result.status = s;
        return false;
    }

    explore_seen_t seen(marking_id_t id) const { return {wm.counts, &store, id, {}, false}; }

    bool tick()
    {
        // The maximum with 1 avoids a division by zero: an interval of 0 asks at every step. With
        // 4096, the predicate is asked at steps 4096, 8192 and so on.
        if (++work % std::max<std::uint64_t>(settings.stop_interval, 1) == 0 && settings.stop && settings.stop())
            return end(explore_status_t::stopped);
        return true;
    }

    bool full()
    {
        // The insertion reports only that there was no room, so the cause is derived here: a count
        // at the smaller of the two marking limits means the markings budget, anything else the
        // bytes.
        const bool markings = store.count >= std::min(store.max_count, marking_store_t::max_markings);
        return end(markings ? explore_status_t::markings_budget : explore_status_t::bytes_budget);
    }

    bool start()
    {
        wm.reset(store.layout);
        max_ones = wm.ones;
        // The root has no predecessor. As the first record it gets id 0, which seen(0) below and
        // the loop in run rely on.
        if (store.insert(wm.words.data(), wm.hash, no_marking, no_transition).what != store_insert_t::fresh)
            return full();
        if (observer && !observer->marking(seen(0)))
            return end(explore_status_t::observer_done);
        // The one full check. It is the base that move_to's partial refreshes build on.
        enabled.refresh_all(net, wm.counts.data());
        return true;
    }

    // From the marking just expanded to marking id: only the words that
    // differ are read, only the transitions their changes concern checked.
    void move_to(marking_id_t id)
    {
        // The move has to come first: it fills `changed` and `before`, which the refresh compares
        // with the new counts.
        wm.move_to(store.layout, store.packed(id), changed, before);
        enabled.refresh(net, wm.counts.data(), changed, before.data());
    }

    // The widths for the successor by t (in wm.counts): its outgrown fields
    // and with them every field whose largest count so far fills its upper
    // half (a new layout reads the whole store: better seldom).
    std::vector<std::uint8_t> widths_for(unsigned t) const
    {
        const std::vector<std::uint8_t>& now = store.layout.width;
        bool outgrown = false;
        // Only places that t touches can have outgrown their fields, since the other counts are
        // those of a marking already stored in this layout.
        for (std::uint32_t i = net.touched_begin[t]; i < net.touched_begin[t + 1]; ++i)
            outgrown |= wm.counts[net.touched_place[i]] > field_max(now[net.touched_place[i]]);
        std::vector<std::uint8_t> widths = now;
        // When no field is outgrown, the successor failed to fit for another reason, and the
        // widths stay as they are.
        for (unsigned p = 0; p < net.places && outgrown; ++p) {
            const tokens_t most = std::max(result.max_tokens[p], wm.counts[p]);
            // For example, a 4-bit field holds up to 15, so a largest count of 9 exceeds 15 / 2 =
            // 7 and the field goes to 8 bits in the same pass. A 1-bit field is widened only when
            // it is outgrown.
            if (most > field_max(now[p]) || (now[p] >= 2 && most > field_max(now[p]) / 2))
                widths[p] = std::max<std::uint8_t>(std::min(2 * now[p], 64), width_for(most));
        }
        return widths;
    }

    // The store packed anew so that the successor by t (in wm.counts) fits;
    // wm holds it again after.
    bool relayout_for(unsigned t)
    {
        // The layout must have room for the 1-bit places of the stored markings (max_ones) and of
        // the successor about to join them (next_ones).
        const layout_spec_t spec =
            choose_layout(widths_for(t), std::max(max_ones, wm.next_ones), settings.encoding);
        // The firing is undone because the reset below packs wm.counts in the new layout, and
        // these must be the counts of the marking being expanded.
        unfire(net, t, wm.counts.data(), buffers);
        switch (store.relayout(spec.widths, spec.slots)) {
        case marking_store_t::relayout_t::done:
            break;
        case marking_store_t::relayout_t::no_room:
            return end(explore_status_t::bytes_budget);
        case marking_store_t::relayout_t::stopped:
            return end(explore_status_t::stopped);
        }
        wm.reset(store.layout);
        // The same firing succeeded from the same counts before, so it does again. Both calls
        // stand outside the assert because they are needed in builds without it too.
        const bool fired = fire_in_place(net, t, wm.counts.data(), buffers);
        const bool fits = wm.fits(store.layout, net, t, buffers.saved.data()); // sets next_ones
        assert(fired && fits);
        (void)fired;
        (void)fits;
        return true;
    }

    // Looks up the successor of id by t, held in wm.counts, and stores it
    // when new.
    bool successor(marking_id_t id, unsigned t)
    {
        if (!wm.fits(store.layout, net, t, buffers.saved.data()) && !relayout_for(t))
            return false;
        const std::uint64_t h = wm.pack_successor(store.layout, net, t, buffers.saved.data());
        // The record keeps id and t as the step that led here. Since ids are expanded in order,
        // the first such step lies on a shortest run.
        const store_found_t found = store.insert(wm.words.data(), h, id, t);
        if (found.what == store_insert_t::full)
            return full();
        if (found.what == store_insert_t::stopped)
            return end(explore_status_t::stopped);
        // Its counts entered max_tokens and the observer saw it when it was first stored.
        if (found.what == store_insert_t::known)
            return true;
        max_ones = std::max(max_ones, wm.next_ones);
        // Places that t does not touch hold the same count as in marking id, which is already part
        // of the maxima.
        for (std::uint32_t i = net.touched_begin[t]; i < net.touched_begin[t + 1]; ++i) {
            const unsigned p = net.touched_place[i];
            result.max_tokens[p] = std::max(result.max_tokens[p], wm.counts[p]);
        }
        if (observer && !observer->marking(seen(found.id)))
            return end(explore_status_t::observer_done);
        return true;
    }

    bool expand(marking_id_t id)
    {
        // `enabled` is not refreshed while successors are tried, so it still describes marking id
        // when move_to applies the next difference.
        enabled.ascending(fireable);
        for (const unsigned t : fireable)
            result.ever_enabled[t] = 1;
        if (observer && !observer->enabled(seen(id), fireable))
            return end(explore_status_t::observer_done);
        for (const unsigned t : fireable) {
            if (!tick())
                return false;
            // The loop goes on without unfire, so a refused firing has to leave wm.counts
            // unchanged. The flag makes run report an overflow instead of completeness.
            if (!fire_in_place(net, t, wm.counts.data(), buffers)) {
                result.overflowed = true;
                continue;
            }
            ++result.firings;
            const bool go_on = successor(id, t);
            unfire(net, t, wm.counts.data(), buffers);
            wm.unpack_successor(store.layout, net, t);
            if (!go_on)
                return false;
        }
        return true;
    }

    void run()
    {
        if (!start())
            return;
        // store.count is read again on each pass because expand adds markings. If marking 0 yields
        // two new ones and these yield none, id takes 0, 1 and 2, and the loop ends at 3 with
        // nothing left to expand.
        for (std::uint64_t id = 0; id < store.count; ++id) {
            if (id > 0)
                move_to(static_cast<marking_id_t>(id));
            if (!tick() || !expand(static_cast<marking_id_t>(id)))
                return;
            ++result.expanded;
        }
        // An overflow outranks completeness: a successor is missing, so the stored set is not
        // closed under the transitions.
        if (result.overflowed)
            end(explore_status_t::overflow);
        else
            end(net.initial_exact ? explore_status_t::complete : explore_status_t::complete_from_least);
    }
};

layout_spec_t initial_layout(const explore_net_t& net, marking_encoding_t encoding)
{
    std::vector<std::uint8_t> widths(net.places);
    std::uint32_t ones = 0;
    for (unsigned p = 0; p < net.places; ++p) {
        widths[p] = width_for(net.initial[p]);
        // Only counts of exactly 1 are added: initial counts 0, 1 and 3 give ones = 1.
        ones += net.initial[p] == 1;
    }
    return choose_layout(std::move(widths), ones, encoding);
}

} // namespace

exploration_t explore_breadth_first(const explore_net_t& net, explore_observer_t* observer,
                                    const explore_settings_t& settings)
{
    exploration_t x;
    explore_result_t& r = x.result;
    r.initial_exact = net.initial_exact;
    try {
        // The initial counts are the first maxima, so successor only has to compare newly stored
        // markings with them.
        r.max_tokens = net.initial;
        r.ever_enabled.assign(net.transitions, 0);
        const layout_spec_t spec = initial_layout(net, settings.encoding);
        x.store = std::make_unique<marking_store_t>(spec.widths, spec.slots, settings.max_bytes);
        x.store->max_count = settings.max_markings;
        x.store->stop = settings.stop;
        bfs_t bfs(net, observer, settings, *x.store, r);
        bfs.run();
    } catch (const std::bad_alloc&) {
        // The store keeps what it held when the allocation failed. It is null if the failure came
        // before it existed, hence the test below.
        r.status = explore_status_t::out_of_memory;
    }
    if (x.store) {
        r.markings = x.store->size();
        r.bytes = x.store->bytes();
    }
    return x;
}

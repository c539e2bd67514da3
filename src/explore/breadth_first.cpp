#include "explore/breadth_first.h"

#include "explore/enabled_set.h"
#include "explore/firing.h"
#include "explore/marking_hash.h"

#include <algorithm>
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

// One exploration under way. `cur` holds the counts of the marking being
// expanded and `words` its packed form (both patched while a successor is
// looked up, restored after), `hash` its hash.
struct bfs_t {
    const explore_net_t& net;
    explore_observer_t* observer;
    const explore_budget_t& budget;
    marking_store_t& store;
    explore_result_t& result;
    std::vector<tokens_t> cur;
    std::vector<packed_word_t> words;
    std::uint64_t hash = 0;
    enabled_set_t enabled;
    firing_buffers_t buffers;
    std::vector<unsigned> fireable, changed;
    std::vector<tokens_t> before; // the counts of the changed places before
    std::uint64_t work = 0;

    bfs_t(const explore_net_t& n, explore_observer_t* o, const explore_budget_t& b, marking_store_t& s,
          explore_result_t& r)
        : net(n), observer(o), budget(b), store(s), result(r), cur(n.initial), words(s.layout.words + 1),
          enabled(n), buffers(n)
    {
    }

    bool end(explore_status_t s)
    {
        result.status = s;
        return false;
    }

    explore_seen_t seen(marking_id_t id) const { return {cur, &store, id, {}, false}; }

    bool tick()
    {
        if (++work % std::max<std::uint64_t>(budget.stop_interval, 1) == 0 && budget.stop && budget.stop())
            return end(explore_status_t::stopped);
        return true;
    }

    bool full()
    {
        const bool markings = store.count >= std::min(store.max_count, marking_store_t::max_markings);
        return end(markings ? explore_status_t::markings_budget : explore_status_t::bytes_budget);
    }

    bool start()
    {
        pack_marking(store.layout, cur.data(), words.data());
        hash = marking_hash(cur.data(), net.places);
        if (store.insert(words.data(), hash, no_marking, no_transition).what != store_insert_t::fresh)
            return full();
        if (observer && !observer->marking(seen(0)))
            return end(explore_status_t::observer_done);
        enabled.refresh_all(net, cur.data());
        return true;
    }

    // From the marking just expanded (id - 1) to marking id: only the words
    // that differ are read, only the transitions reading a changed place
    // checked again.
    void move_to(marking_id_t id)
    {
        changed.clear();
        before.clear();
        const marking_layout_t& l = store.layout;
        const std::uint8_t* bytes = store.packed(id);
        for (std::uint32_t k = 0; k < l.words; ++k) {
            const packed_word_t x = stored_word(l, bytes, k);
            if (x == words[k])
                continue;
            words[k] = x;
            for (std::uint32_t i = l.word_begin[k]; i < l.word_begin[k + 1]; ++i) {
                const unsigned p = l.word_places[i];
                const tokens_t v = (x >> l.shift[p]) & field_max(l.width[p]);
                if (v != cur[p]) {
                    hash += place_hash(p, v) - place_hash(p, cur[p]);
                    changed.push_back(p);
                    before.push_back(cur[p]);
                    cur[p] = v;
                }
            }
        }
        enabled.refresh(net, cur.data(), changed, before.data());
    }

    // Widens the fields of t's touched places that its successor (in cur)
    // outgrows, and with them every field whose largest count so far fills
    // its upper half (each widening reads the whole store: better fewer),
    // then packs the marking being expanded (id) anew.
    bool widen_for(marking_id_t id, unsigned t)
    {
        const std::vector<std::uint8_t>& now = store.layout.width;
        bool outgrown = false;
        for (std::uint32_t i = net.touched_begin[t]; i < net.touched_begin[t + 1]; ++i)
            outgrown |= cur[net.touched_place[i]] > field_max(now[net.touched_place[i]]);
        if (!outgrown)
            return true;
        std::vector<std::uint8_t> widths = now;
        for (unsigned p = 0; p < net.places; ++p) {
            const tokens_t most = std::max(result.max_tokens[p], cur[p]);
            if (most > field_max(now[p]) || (now[p] >= 2 && most > field_max(now[p]) / 2))
                widths[p] = std::max<std::uint8_t>(std::min(2 * now[p], 64), width_for(most));
        }
        switch (store.widen(widths, budget.stop)) {
        case marking_store_t::widen_t::done:
            break;
        case marking_store_t::widen_t::no_room:
            return end(explore_status_t::bytes_budget);
        case marking_store_t::widen_t::stopped:
            return end(explore_status_t::stopped);
        }
        words.assign(store.layout.words + 1, 0);
        store.load(id, words.data());
        return true;
    }

    // Looks up the successor of id by t, held in cur, and stores it when new.
    bool successor(marking_id_t id, unsigned t)
    {
        if (!widen_for(id, t))
            return false;
        std::uint64_t h = hash;
        const std::uint32_t first = net.touched_begin[t];
        for (std::uint32_t i = first; i < net.touched_begin[t + 1]; ++i) {
            const unsigned p = net.touched_place[i];
            h += place_hash(p, cur[p]) - place_hash(p, buffers.saved[i - first]);
            write_field(store.layout, words.data(), p, cur[p]);
        }
        const store_found_t found = store.insert(words.data(), h, id, t);
        if (found.what == store_insert_t::full)
            return full();
        if (found.what == store_insert_t::known)
            return true;
        for (std::uint32_t i = first; i < net.touched_begin[t + 1]; ++i) {
            const unsigned p = net.touched_place[i];
            result.max_tokens[p] = std::max(result.max_tokens[p], cur[p]);
        }
        if (observer && !observer->marking(seen(found.id)))
            return end(explore_status_t::observer_done);
        return true;
    }

    bool expand(marking_id_t id)
    {
        enabled.ascending(fireable);
        for (const unsigned t : fireable)
            result.ever_enabled[t] = 1;
        if (observer && !observer->enabled(seen(id), fireable))
            return end(explore_status_t::observer_done);
        for (const unsigned t : fireable) {
            if (!tick())
                return false;
            if (!fire_in_place(net, t, cur.data(), buffers)) {
                result.overflowed = true;
                continue;
            }
            ++result.firings;
            const bool go_on = successor(id, t);
            unfire(net, t, cur.data(), buffers);
            for (std::uint32_t i = net.touched_begin[t]; i < net.touched_begin[t + 1]; ++i)
                write_field(store.layout, words.data(), net.touched_place[i], cur[net.touched_place[i]]);
            if (!go_on)
                return false;
        }
        return true;
    }

    void run()
    {
        if (!start())
            return;
        for (std::uint64_t id = 0; id < store.count; ++id) {
            if (id > 0)
                move_to(static_cast<marking_id_t>(id));
            if (!tick() || !expand(static_cast<marking_id_t>(id)))
                return;
            ++result.expanded;
        }
        if (result.overflowed)
            end(explore_status_t::overflow);
        else
            end(net.initial_exact ? explore_status_t::complete : explore_status_t::complete_from_least);
    }
};

std::vector<std::uint8_t> initial_widths(const explore_net_t& net)
{
    std::vector<std::uint8_t> widths(net.places);
    for (unsigned p = 0; p < net.places; ++p)
        widths[p] = width_for(net.initial[p]);
    return widths;
}

} // namespace

exploration_t explore_breadth_first(const explore_net_t& net, explore_observer_t* observer,
                                    const explore_budget_t& budget)
{
    exploration_t x;
    explore_result_t& r = x.result;
    r.initial_exact = net.initial_exact;
    try {
        r.max_tokens = net.initial;
        r.ever_enabled.assign(net.transitions, 0);
        x.store = std::make_unique<marking_store_t>(initial_widths(net), budget.max_bytes);
        x.store->max_count = budget.max_markings;
        bfs_t bfs(net, observer, budget, *x.store, r);
        bfs.run();
    } catch (const std::bad_alloc&) {
        r.status = explore_status_t::out_of_memory;
    }
    if (x.store) {
        r.markings = x.store->size();
        r.bytes = x.store->bytes();
    }
    return x;
}

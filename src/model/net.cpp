#include "model/net.h"

#include "core/types.h"
#include "run/coordination.h"

#include <algorithm>
#include <cassert>
#include <ostream>

Net net;

namespace {

// Transitions or shared states looked at between two questions whether the
// run must stop: well below a millisecond of work.
constexpr std::uint64_t stop_period = 1u << 14;

} // namespace

std::ostream& operator<<(std::ostream& os, const Thread_State& t)
{
    if (has_buffer(os))
        os << t.shared << " " << t.local;
    return os;
}

const char* separator_text(trans_type type)
{
    switch (type) {
    case thread_transition:
        return "->";
    case broadcast_transition:
        return "~>";
    case spawn_transition:
        return "+>";
    }
    return "?";
}

void Net::store_transition(Thread_State from, Thread_State to, trans_type type)
{
    Transition t;
    t.source = from;
    t.target = to;
    t.type = type;
    // The id is the transition's position in `transitions`, so it must be taken before the push.
    t.id = static_cast<std::int32_t>(transitions.size());
    t.dir = from.shared == to.shared ? horizontal : non_horizontal;
    transitions.push_back(t);
}

void Net::index_transitions()
{
    // A limit or a signal ends the set-up of a large net between its steps
    // (each a sort of the transitions at most) and within its loops.
    stop_poll_t poll(run_must_stop, stop_period);
    std::vector<std::pair<unsigned, succ_t>> thread, bcast;
    std::vector<std::pair<unsigned, Transition>> by_target;
    by_target.reserve(transitions.size());
    for (Transition t : transitions) {
        poll.tick();
        (t.type == thread_transition ? thread : bcast).push_back({t.source.shared, {t.source.local, t.target}});
        t.dir = dir_unset;
        by_target.push_back({t.target.shared, t});
    }
    thread_succ.assign(std::move(thread));
    poll.ask();
    bcast_by_source_shared.assign(std::move(bcast));
    poll.ask();
    trans_by_target_shared.assign(std::move(by_target));
    poll.ask();
    count_degrees(poll);
    indexed_transitions = transitions.size();
}

void Net::count_degrees(stop_poll_t& poll)
{
    std::vector<unsigned> named;
    named.reserve(2 * transitions.size());
    for (const Transition& t : transitions) {
        poll.tick();
        named.push_back(t.source.shared);
        named.push_back(t.target.shared);
    }
    std::sort(named.begin(), named.end());
    poll.ask();
    named.erase(std::unique(named.begin(), named.end()), named.end());
    shared_degrees.assign(named.size(), {});
    for (std::size_t i = 0; i < named.size(); ++i)
        shared_degrees[i].first = named[i];
    auto degree = [&](unsigned g) -> shared_degree_t& {
        const auto at = std::lower_bound(named.begin(), named.end(), g);
        return shared_degrees[static_cast<std::size_t>(at - named.begin())].second;
    };
    for (const Transition& t : transitions) {
        poll.tick();
        if (t.source.shared == t.target.shared) {
            ++degree(t.source.shared).horizontal;
        } else {
            ++degree(t.source.shared).out;
            ++degree(t.target.shared).in;
        }
    }
}

shared_degree_t Net::degree_of(unsigned g) const
{
    const auto at = std::lower_bound(shared_degrees.begin(), shared_degrees.end(), g,
                                     [](const std::pair<unsigned, shared_degree_t>& e, unsigned x) { return e.first < x; });
    // A shared state that no transition names has no entry and gets all-zero degrees.
    return at != shared_degrees.end() && at->first == g ? at->second : shared_degree_t{};
}

void Net::store_spawn(Thread_State from, Thread_State to)
{
    has_spawns = true;
    // A spawn becomes two thread transitions through a fresh shared state: the spawning thread
    // enters n with its local state unchanged, then a thread in `spawn_local` leaves n for `to`.
    // With S = 4, n is 4 and S becomes 5. `spawn_local` must already be set.
    const auto n = static_cast<std::uint32_t>(BState::S);
    ++BState::S;
    store_transition(from, Thread_State{n, from.local}, thread_transition);
    store_transition(Thread_State{n, spawn_local}, to, thread_transition);
}

bool Net::compute_kept(unsigned g) const
{
    assert(indexed());
    if (g == init.shared)
        return true;
    if (check_target && g == target_fw.shared)
        return true;
    const shared_degree_t d = degree_of(g);
    // Only a state with exactly one way in, one way out and no horizontal transition is not kept;
    // a second entry, as in = 2, out = 1, is enough to keep it.
    return d.horizontal != 0 || d.out != 1 || d.in != 1;
}

bool Net::kept(unsigned g)
{
    // The settled table is read without the lock, so settle_kept must not run while other threads
    // call this.
    if (g < kept_table.size())
        return kept_table[g] != 0;
    std::lock_guard<std::mutex> lock(kept_mutex_);
    const auto it = shared_kept.find(g);
    if (it != shared_kept.end())
        return it->second;
    const bool k = compute_kept(g);
    shared_kept.emplace(g, k);
    return k;
}

void Net::settle_kept()
{
    // A shared state that no transition enters or leaves is kept; only the
    // ones the transitions name need a look (the others would cost a
    // hash lookup each in a header-wide loop).
    kept_table.assign(BState::S, 1);
    stop_poll_t poll(run_must_stop, stop_period);
    for (const auto& [g, degree] : shared_degrees) {
        poll.tick();
        if (g < kept_table.size())
            kept_table[g] = compute_kept(g) ? 1 : 0;
    }
}

std::vector<unsigned> Net::pass_through_shared()
{
    // A pass-through point has a way in, so only the states some transition
    // enters need a look; `shared_degrees` is ascending.
    std::vector<unsigned> out;
    for (const auto& [g, degree] : shared_degrees)
        if (degree.in != 0 && !kept(g))
            out.push_back(g);
    return out;
}

void Net::reset()
{
    std::lock_guard<std::mutex> lock(kept_mutex_);
    // Only the data base is replaced; `kept_mutex_`, locked at this point, has to outlive the
    // assignment.
    static_cast<net_data_t&>(*this) = net_data_t();
    BState::S = BState::L = 0;
    OState::S = OState::L = 0;
}

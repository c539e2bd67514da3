#include "model/net.h"

#include "core/types.h"

#include <algorithm>
#include <ostream>

Net net;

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
    t.id = static_cast<std::int32_t>(transitions.size());
    if (from.shared == to.shared) {
        t.dir = horizontal;
        ++horiz_count[from.shared];
    } else {
        t.dir = non_horizontal;
        ++nonhoriz_out[from.shared];
        ++nonhoriz_in[to.shared];
    }
    transitions.push_back(t);
}

void Net::index_transitions()
{
    std::vector<std::pair<unsigned, succ_t>> thread, bcast;
    std::vector<std::pair<unsigned, Transition>> by_target;
    by_target.reserve(transitions.size());
    for (Transition t : transitions) {
        (t.type == thread_transition ? thread : bcast).push_back({t.source.shared, {t.source.local, t.target}});
        t.dir = dir_unset;
        by_target.push_back({t.target.shared, t});
    }
    thread_succ.assign(std::move(thread));
    bcast_by_source_shared.assign(std::move(bcast));
    trans_by_target_shared.assign(std::move(by_target));
    indexed_transitions = transitions.size();
}

void Net::store_spawn(Thread_State from, Thread_State to)
{
    has_spawns = true;
    const auto n = static_cast<std::uint32_t>(BState::S);
    ++BState::S;
    store_transition(from, Thread_State{n, from.local}, thread_transition);
    store_transition(Thread_State{n, spawn_local}, to, thread_transition);
}

bool Net::compute_kept(unsigned g) const
{
    if (g == init.shared)
        return true;
    if (check_target && g == target_fw.shared)
        return true;
    const auto h = horiz_count.find(g);
    if (h != horiz_count.end() && h->second != 0)
        return true;
    const auto out = nonhoriz_out.find(g);
    const auto in = nonhoriz_in.find(g);
    return out == nonhoriz_out.end() || in == nonhoriz_in.end() || out->second != 1 || in->second != 1;
}

bool Net::kept(unsigned g)
{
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
    for (const count_by_shared_t* counts : {&horiz_count, &nonhoriz_out, &nonhoriz_in})
        for (const auto& entry : *counts)
            if (entry.first < kept_table.size())
                kept_table[entry.first] = compute_kept(entry.first) ? 1 : 0;
}

std::vector<unsigned> Net::pass_through_shared()
{
    // A pass-through point has a way in, so only the states some transition
    // enters need a look.
    std::vector<unsigned> out;
    for (const auto& entry : nonhoriz_in)
        if (!kept(entry.first))
            out.push_back(entry.first);
    std::sort(out.begin(), out.end());
    return out;
}

void Net::reset()
{
    std::lock_guard<std::mutex> lock(kept_mutex_);
    static_cast<net_data_t&>(*this) = net_data_t();
    BState::S = BState::L = 0;
    OState::S = OState::L = 0;
}

/*
 * Maintains the net that the rules rewrite in place: it builds the per-place indexes, removes
 * places and transitions by flag, logs dead transitions and measures what is left. Removals do not
 * update the indexes, so index_net has to run again before a rule relies on them being exact.
 */
#include "reduce/work_net.h"

#include <algorithm>

void index_net(work_net_t& net)
{
    const std::size_t n = net.m0.size();
    net.readers.assign(n, {});
    net.writers.assign(n, {});
    net.visible_reader.assign(n, 0);
    // Visiting transitions by rising number is what makes each reader and writer list ascending.
    for (unsigned t = 0; t < net.transitions.size(); ++t) {
        const work_transition_t& tr = net.transitions[t];
        if (!tr.alive)
            continue;
        for (const auto& [p, w] : tr.arcs.pre) {
            net.readers[p].push_back(t);
            if (tr.visible)
                net.visible_reader[p] = 1;
        }
        for (const auto& [p, w] : tr.arcs.post)
            net.writers[p].push_back(t);
        // The extra 1 charges for the visit itself, so transitions without arcs count as work too.
        net.work += tr.arcs.pre.size() + tr.arcs.post.size() + 1;
    }
}

void kill_transition(work_net_t& net, unsigned t)
{
    work_transition_t& tr = net.transitions[t];
    tr.alive = false;
    tr.arcs = {};
    tr.word.clear();
    tr.word.shrink_to_fit();
}

void kill_place(work_net_t& net, unsigned p)
{
    // A transition that both reads and writes p is in both lists, hence the deduplication. One
    // appended since the last index_net is in neither and would keep its arcs to p.
    std::vector<unsigned> touching = net.readers[p];
    touching.insert(touching.end(), net.writers[p].begin(), net.writers[p].end());
    std::sort(touching.begin(), touching.end());
    touching.erase(std::unique(touching.begin(), touching.end()), touching.end());
    for (const unsigned t : touching) {
        work_transition_t& tr = net.transitions[t];
        if (!tr.alive)
            continue;
        tr.arcs.pre = arcs_without(tr.arcs.pre, p);
        tr.arcs.post = arcs_without(tr.arcs.post, p);
        net.work += tr.arcs.pre.size() + tr.arcs.post.size();
    }
    net.place_alive[p] = 0;
}

void kill_dead(work_net_t& net, const std::vector<unsigned>& transitions, std::vector<unsigned> empty_places)
{
    if (transitions.empty())
        return;
    reduce_step_t step;
    step.kind = reduce_step_t::dead;
    step.empty_places = std::move(empty_places);
    for (const unsigned t : transitions) {
        work_transition_t& tr = net.transitions[t];
        // The word and the arcs must be read before kill_transition clears them.
        net.dead_original[tr.word.front()] = 1;
        step.columns.push_back(arcs_change(tr.arcs));
        kill_transition(net, t);
    }
    net.steps.push_back(std::move(step));
}

net_size_t size_of(const work_net_t& net)
{
    net_size_t s;
    for (const char alive : net.place_alive)
        s.places += alive;
    for (const work_transition_t& tr : net.transitions)
        if (tr.alive) {
            ++s.transitions;
            s.arcs += static_cast<std::int64_t>(tr.arcs.pre.size() + tr.arcs.post.size());
        }
    return s;
}

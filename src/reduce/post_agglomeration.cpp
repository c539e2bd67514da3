/*
 * Tries each place once, in index order: candidate_of checks the condition and collects the
 * transitions around the place, then agglomerate builds every merged transition and only
 * afterwards changes the net. The vector `used` runs parallel to net.transitions and is shared by
 * all tries of a call; it marks what was consumed or created, so that a later place touching such
 * a transition is refused.
 */
#include "reduce/post_agglomeration.h"

#include <algorithm>

namespace {

// Longest word a merged transition may stand for.
const std::size_t max_word = 4096;

struct candidate_t {
    std::vector<unsigned> inputs, outputs;
    std::int64_t weight = 0;
};

// The inputs and outputs of p when p meets the header's condition.
bool candidate_of(work_net_t& net, unsigned p, const std::vector<char>& used, candidate_t& c)
{
    if (!net.place_alive[p] || net.place_visible[p] || net.m0[p] != 0)
        return false;
    c.inputs = net.writers[p];
    c.outputs = net.readers[p];
    // One input and 3 outputs turn 4 transitions into 3, while 2 inputs and 3 outputs would turn 5
    // into 6.
    if (c.inputs.empty() || c.outputs.empty() || (c.inputs.size() > 1 && c.outputs.size() > 1))
        return false;
    // Taken from the first output; the two loops below hold every input and output to the same
    // weight.
    c.weight = arcs_weight(net.transitions[c.outputs.front()].arcs.pre, p);
    for (const unsigned h : c.inputs) {
        const pt_arcs_t& a = net.transitions[h].arcs;
        if (used[h] || arcs_weight(a.pre, p) != 0 || arcs_weight(a.post, p) != c.weight)
            return false;
    }
    for (const unsigned f : c.outputs) {
        const work_transition_t& tr = net.transitions[f];
        // Since f reads p, a pre of size 1 can only be the arc from p, so its front holds the
        // weight to compare.
        if (used[f] || tr.visible || tr.arcs.pre.size() != 1 || tr.arcs.pre.front().second != c.weight ||
            arcs_weight(tr.arcs.post, p) != 0)
            return false;
        for (const auto& [q, w] : tr.arcs.post)
            if (net.place_visible[q] || net.visible_reader[q])
                return false;
    }
    return true;
}

// The merged transition h.f, or nothing when a weight or the word would be
// too large.
bool merge(const work_transition_t& h, const work_transition_t& f, unsigned p, work_transition_t& hf)
{
    if (h.word.size() + f.word.size() > max_word)
        return false;
    hf.arcs.pre = h.arcs.pre;
    // If h puts 2 on p and 1 on q, and f puts 3 on q, the merged post has 4 on q. Only post is
    // summed, so only post needs the weight check.
    hf.arcs.post = arcs_sum(arcs_without(h.arcs.post, p), f.arcs.post);
    for (const auto& [q, w] : hf.arcs.post)
        if (w > max_arc_weight)
            return false;
    hf.word = h.word;
    hf.word.insert(hf.word.end(), f.word.begin(), f.word.end());
    hf.visible = h.visible;
    return true;
}

// Returns false when one pair cannot be merged; nothing but the work count has changed by then,
// because the net is touched only after all pairs have succeeded.
bool agglomerate(work_net_t& net, unsigned p, const candidate_t& c, std::vector<char>& used)
{
    std::vector<work_transition_t> merged;
    for (const unsigned h : c.inputs)
        for (const unsigned f : c.outputs) {
            work_transition_t hf;
            if (!merge(net.transitions[h], net.transitions[f], p, hf))
                return false;
            net.work += hf.arcs.pre.size() + hf.arcs.post.size() + hf.word.size();
            merged.push_back(std::move(hf));
        }
    reduce_step_t step;
    step.kind = reduce_step_t::agglomerated;
    step.place = p;
    step.weight = c.weight;
    for (const unsigned f : c.outputs)
        step.outputs.push_back(net.transitions[f].arcs.post);
    net.steps.push_back(std::move(step));
    // Inputs take nothing from p and outputs do, so the two lists are disjoint and no transition
    // is killed twice.
    for (const unsigned t : c.inputs)
        kill_transition(net, t);
    for (const unsigned t : c.outputs)
        kill_transition(net, t);
    net.place_alive[p] = 0;
    for (work_transition_t& hf : merged) {
        net.transitions.push_back(std::move(hf));
        // Keeps `used` as long as net.transitions.
        used.push_back(1);
    }
    for (const unsigned t : c.inputs)
        used[t] = 1;
    for (const unsigned t : c.outputs)
        used[t] = 1;
    return true;
}

} // namespace

unsigned agglomerate_places(work_net_t& net)
{
    std::vector<char> used(net.transitions.size(), 0);
    unsigned acted = 0;
    const std::size_t places = net.m0.size();
    for (unsigned p = 0; p < places; ++p) {
        net.work += 1 + net.readers[p].size() + net.writers[p].size();
        candidate_t c;
        if (candidate_of(net, p, used, c) && agglomerate(net, p, c, used))
            ++acted;
    }
    return acted;
}

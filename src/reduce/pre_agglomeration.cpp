/*
 * Goes over the places once and merges the single transition that fills a place into each
 * transition that empties it. candidate_of hands the filling transition, the outputs and the
 * common weight to agglomerate, which prepares all merged transitions before it changes the net.
 * As `used` marks both the consumed and the new transitions, none of them enters a second
 * agglomeration in the same call.
 */
#include "reduce/pre_agglomeration.h"

namespace {

// Longest word a merged transition may stand for.
const std::size_t max_word = 4096;

// The filling transition and the outputs of p when p meets the condition.
bool candidate_of(work_net_t& net, unsigned p, const std::vector<char>& used, unsigned& h,
                  std::vector<unsigned>& outputs, std::int64_t& weight)
{
    if (!net.place_alive[p] || net.place_visible[p] || net.m0[p] != 0 || net.writers[p].size() != 1 ||
        net.readers[p].empty())
        return false;
    h = net.writers[p].front();
    const work_transition_t& fill = net.transitions[h];
    // h writes p, so a post of size 1 is exactly its arc to p, from which the weight is read
    // below.
    if (used[h] || fill.visible || fill.arcs.post.size() != 1 || arcs_weight(fill.arcs.pre, p) != 0)
        return false;
    weight = fill.arcs.post.front().second;
    for (const auto& [q, w] : fill.arcs.pre)
        if (net.place_visible[q] || net.visible_reader[q])
            return false;
    outputs = net.readers[p];
    for (const unsigned f : outputs) {
        const work_transition_t& tr = net.transitions[f];
        if (used[f] || tr.visible || arcs_weight(tr.arcs.pre, p) != weight || arcs_weight(tr.arcs.post, p) != 0)
            return false;
    }
    return true;
}

// The result's visibility is not set here: candidate_of admits only an invisible h and invisible
// outputs, so there is none to carry over.
bool merge(const work_transition_t& h, const work_transition_t& f, unsigned p, work_transition_t& hf)
{
    if (h.word.size() + f.word.size() > max_word)
        return false;
    // If h takes 2 from q, and f takes 1 from q besides its tokens on p, the merged transition
    // takes 3 from q. Here pre is the summed side, so the weight limit is checked on it; post is
    // f's own.
    hf.arcs.pre = arcs_sum(h.arcs.pre, arcs_without(f.arcs.pre, p));
    for (const auto& [q, w] : hf.arcs.pre)
        if (w > max_arc_weight)
            return false;
    hf.arcs.post = f.arcs.post;
    hf.word = h.word;
    hf.word.insert(hf.word.end(), f.word.begin(), f.word.end());
    return true;
}

// A failed merge of any output gives up the whole place, since p can only go when every output has
// its replacement. With n outputs, n + 1 transitions become n.
bool agglomerate(work_net_t& net, unsigned p, unsigned h, const std::vector<unsigned>& outputs, std::int64_t weight,
                 std::vector<char>& used)
{
    std::vector<work_transition_t> merged;
    for (const unsigned f : outputs) {
        work_transition_t hf;
        if (!merge(net.transitions[h], net.transitions[f], p, hf))
            return false;
        net.work += hf.arcs.pre.size() + hf.arcs.post.size() + hf.word.size();
        merged.push_back(std::move(hf));
    }
    reduce_step_t step;
    step.kind = reduce_step_t::agglomerated;
    step.place = p;
    step.weight = weight;
    // Copied before h is killed; one list is enough because every output shares the same h.
    step.outputs.push_back(net.transitions[h].arcs.pre);
    net.steps.push_back(std::move(step));
    kill_transition(net, h);
    used[h] = 1;
    for (const unsigned f : outputs) {
        kill_transition(net, f);
        used[f] = 1;
    }
    net.place_alive[p] = 0;
    for (work_transition_t& hf : merged) {
        net.transitions.push_back(std::move(hf));
        used.push_back(1);
    }
    return true;
}

} // namespace

unsigned pre_agglomerate_places(work_net_t& net)
{
    std::vector<char> used(net.transitions.size(), 0);
    unsigned acted = 0;
    const std::size_t places = net.m0.size();
    for (unsigned p = 0; p < places; ++p) {
        net.work += 1 + net.readers[p].size() + net.writers[p].size();
        unsigned h = 0;
        std::vector<unsigned> outputs;
        std::int64_t weight = 0;
        if (candidate_of(net, p, used, h, outputs, weight) && agglomerate(net, p, h, outputs, weight, used))
            ++acted;
    }
    return acted;
}

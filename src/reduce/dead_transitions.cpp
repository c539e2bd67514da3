/*
 * Finds the places that could ever hold a token by spreading from the initially marked ones
 * through transitions whose inputs are all markable. Transitions left with an unmarkable input are
 * removed, then the unmarkable places that are not visible. Arc weights are ignored, which can
 * only make too many places markable, so a transition found dead really is dead.
 */
#include "reduce/dead_transitions.h"

#include <deque>

namespace {

// The places that can ever be marked: the least fixpoint of the header.
std::vector<char> markable_places(work_net_t& net)
{
    const std::size_t n = net.m0.size();
    std::vector<char> markable(n, 0);
    // Per transition, the input places not yet known to be markable; at 0 it joins `fireable`. A
    // transition without inputs starts there.
    std::vector<unsigned> missing(net.transitions.size(), 0);
    std::deque<unsigned> newly;
    for (unsigned p = 0; p < n; ++p)
        if (net.place_alive[p] && net.m0[p] > 0)
            markable[p] = 1;
    std::deque<unsigned> fireable;
    for (unsigned t = 0; t < net.transitions.size(); ++t) {
        const work_transition_t& tr = net.transitions[t];
        if (!tr.alive)
            continue;
        for (const auto& [p, w] : tr.arcs.pre)
            missing[t] += !markable[p];
        if (missing[t] == 0)
            fireable.push_back(t);
    }
    const auto fire = [&](unsigned t) {
        for (const auto& [q, w] : net.transitions[t].arcs.post)
            if (!markable[q]) {
                // Marked before queueing, so a place enters `newly` at most once and lowers each
                // reader's count only once. Initially marked places are never queued, as they were
                // not counted as missing.
                markable[q] = 1;
                newly.push_back(q);
            }
    };
    // If only p is marked, t1 moves p to q and t2 moves q to r, then t1 fires, q lowers t2's count
    // from 1 to 0, and r follows.
    while (!fireable.empty() || !newly.empty()) {
        if (!fireable.empty()) {
            fire(fireable.front());
            fireable.pop_front();
            continue;
        }
        const unsigned p = newly.front();
        newly.pop_front();
        for (const unsigned t : net.readers[p]) {
            ++net.work;
            if (--missing[t] == 0)
                fireable.push_back(t);
        }
    }
    return markable;
}

} // namespace

unsigned remove_dead_transitions(work_net_t& net)
{
    const std::vector<char> markable = markable_places(net);
    std::vector<unsigned> dead;
    for (unsigned t = 0; t < net.transitions.size(); ++t) {
        const work_transition_t& tr = net.transitions[t];
        if (!tr.alive)
            continue;
        for (const auto& [p, w] : tr.arcs.pre)
            if (!markable[p]) {
                dead.push_back(t);
                break;
            }
    }
    std::vector<unsigned> empty;
    // Any living transition that puts tokens into such a place is itself in `dead`, or the place
    // would be markable. Visible ones are listed for kill_dead too, but stay in the net.
    for (unsigned p = 0; p < net.m0.size(); ++p)
        if (net.place_alive[p] && !markable[p])
            empty.push_back(p);
    unsigned acted = static_cast<unsigned>(dead.size());
    kill_dead(net, dead, empty);
    for (const unsigned p : empty)
        if (!net.place_visible[p]) {
            kill_place(net, p);
            ++acted;
        }
    return acted;
}

/*
 * Collects the places that every adjacent transition leaves unchanged, and the transitions that
 * need more than such a place holds. Nothing is removed until all places have been judged; the
 * dead transitions then go first, and the places that are not visible after them.
 */
#include "reduce/constant_places.h"

#include <algorithm>

namespace {

bool constant(const work_net_t& net, unsigned p)
{
    for (const auto* list : {&net.readers[p], &net.writers[p]})
        for (const unsigned t : *list) {
            const pt_arcs_t& a = net.transitions[t].arcs;
            if (arcs_weight(a.pre, p) != arcs_weight(a.post, p))
                return false;
        }
    return true;
}

} // namespace

unsigned remove_constant_places(work_net_t& net)
{
    std::vector<unsigned> places;
    std::vector<unsigned> dead;
    for (unsigned p = 0; p < net.m0.size(); ++p) {
        if (!net.place_alive[p] || (net.readers[p].empty() && net.writers[p].empty()))
            continue;
        net.work += net.readers[p].size() + net.writers[p].size();
        if (!constant(net, p))
            continue;
        places.push_back(p);
        // With an initial count of 1, a reader taking and returning 2 can never fire.
        for (const unsigned t : net.readers[p])
            if (arcs_weight(net.transitions[t].arcs.pre, p) > net.m0[p])
                dead.push_back(t);
    }
    // Several constant places can condemn the same transition, which must count once in the
    // result.
    std::sort(dead.begin(), dead.end());
    dead.erase(std::unique(dead.begin(), dead.end()), dead.end());
    kill_dead(net, dead, {});
    unsigned acted = static_cast<unsigned>(dead.size());
    for (const unsigned p : places)
        if (!net.place_visible[p]) {
            kill_place(net, p);
            ++acted;
        }
    return acted;
}

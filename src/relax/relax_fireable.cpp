/*
 * Grows the set of marked places with a worklist until nothing changes and returns the rest. Each
 * column counts its unmarked inputs; an allowed column whose count is zero marks the places it
 * adds to.
 */
#include "relax/relax_fireable.h"

std::vector<unsigned> unmarkable_places(const relax_net_t& net, const std::vector<char>& allowed)
{
    std::vector<char> marked(net.places, 0);
    std::vector<unsigned> missing(net.columns.size(), 0); // unmarked inputs per column
    std::vector<unsigned> work;
    auto fire = [&](unsigned c) {
        for (const relax_entry_t& e : net.effect(c))
            if (e.coef > 0 && !marked[e.place]) {
                marked[e.place] = 1;
                work.push_back(e.place);
            }
    };
    for (unsigned c = 0; c < net.columns.size(); ++c)
        missing[c] = static_cast<unsigned>(net.inputs(c).size());
    for (unsigned p : net.initial_marked)
        if (!marked[p]) {
            marked[p] = 1;
            work.push_back(p);
        }
    // Columns without inputs have no reader entry, so the worklist would never reach them.
    for (unsigned c = 0; c < net.columns.size(); ++c)
        if (allowed[c] && missing[c] == 0)
            fire(c);
    while (!work.empty()) {
        const unsigned p = work.back();
        work.pop_back();
        // Each place is queued once and inputs hold no repeats, so a count cannot skip past zero.
        for (unsigned c : net.readers_of(p))
            if (--missing[c] == 0 && allowed[c])
                fire(c);
    }
    std::vector<unsigned> out;
    for (unsigned p = 0; p < net.places; ++p)
        if (!marked[p])
            out.push_back(p);
    return out;
}

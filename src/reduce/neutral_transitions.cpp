/*
 * Kills, in one pass, every alive invisible transition whose pre and post lists are equal, and
 * counts the work by the pre lists.
 */
#include "reduce/neutral_transitions.h"

unsigned remove_neutral_transitions(work_net_t& net)
{
    unsigned acted = 0;
    for (unsigned t = 0; t < net.transitions.size(); ++t) {
        const work_transition_t& tr = net.transitions[t];
        if (!tr.alive || tr.visible)
            continue;
        net.work += tr.arcs.pre.size() + 1;
        if (tr.arcs.pre == tr.arcs.post) {
            kill_transition(net, t);
            ++acted;
        }
    }
    return acted;
}

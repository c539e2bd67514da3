/*
 * Removes invisible places without readers in one pass; kill_place leaves the reader index
 * untouched, so the loop can keep using it.
 */
#include "reduce/unread_places.h"

unsigned remove_unread_places(work_net_t& net)
{
    unsigned acted = 0;
    for (unsigned p = 0; p < net.m0.size(); ++p)
        if (net.place_alive[p] && !net.place_visible[p] && net.readers[p].empty()) {
            kill_place(net, p);
            ++acted;
        }
    return acted;
}

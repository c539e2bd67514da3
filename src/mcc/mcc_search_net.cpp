/*
 * Copies a net, puts the target's cones in it, and numbers transitions and cones by position.
 */
#include "mcc/mcc_search_net.h"

#include "mcc/mcc_petri_target.h"

std::optional<std::size_t> mcc_search_index(unsigned line, std::size_t count)
{
    if (line == 0 || line > count)
        return std::nullopt;
    return static_cast<std::size_t>(line - 1);
}

std::optional<petri_net_t> mcc_search_net(const petri_net_t& net, const mcc_cone_set_t& target)
{
    std::optional<std::vector<petri_cone_t>> cones = mcc_petri_cones(target);
    if (!cones)
        return std::nullopt;
    petri_net_t out;
    out.places = net.places;
    out.place_names = net.place_names;
    out.init = net.init;
    out.transitions = net.transitions;
    for (std::size_t i = 0; i < out.transitions.size(); ++i)
        out.transitions[i].line = mcc_search_line(i);
    out.cones = std::move(*cones);
    for (std::size_t j = 0; j < out.cones.size(); ++j)
        out.cones[j].line = mcc_search_line(j);
    return out;
}

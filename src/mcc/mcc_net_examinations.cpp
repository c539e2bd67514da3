/*
 * Reduces two questions about the whole net to one cone per place or transition, and folds the
 * coverability flags found for those cones back into a single truth value.
 */
#include "mcc/mcc_net_examinations.h"

#include "mcc/mcc_enabling.h"

#include <algorithm>

mcc_cone_set_t mcc_one_safe_cones(const petri_net_t& net)
{
    mcc_cone_set_t cones;
    for (unsigned p = 0; p < net.places.size(); ++p)
        cones.push_back(mcc_cone_t{{mcc_sum_atom_t{{p}, 2}}});
    return cones;
}

mcc_cone_set_t mcc_quasi_liveness_cones(const petri_net_t& net)
{
    mcc_cone_set_t cones;
    for (unsigned t = 0; t < net.transitions.size(); ++t)
        cones.push_back(mcc_enabling_cone(net, t));
    return cones;
}

bool mcc_one_safe_answer(const std::vector<bool>& coverable)
{
    // An empty list of flags, from a net without places, answers true.
    return std::none_of(coverable.begin(), coverable.end(), [](bool c) { return c; });
}

bool mcc_quasi_liveness_answer(const std::vector<bool>& coverable)
{
    return std::all_of(coverable.begin(), coverable.end(), [](bool c) { return c; });
}

/*
 * Turns a transition's guards and negative updates into least token counts, either gathered into a
 * cone or tested directly on one marking. Both functions read the same needs, so a change to what
 * counts as a need belongs in both.
 */
#include "mcc/mcc_enabling.h"

#include <algorithm>
#include <map>

mcc_cone_t mcc_enabling_cone(const petri_net_t& net, unsigned transition)
{
    const petri_transition_t& t = net.transitions[transition];
    std::map<unsigned, std::uint64_t> needs;
    for (const petri_atom_t& guard : t.guards)
        needs[guard.place] = std::max<std::uint64_t>(needs[guard.place], guard.count);
    for (const petri_update_t& update : t.updates)
        if (update.constant < 0) {
            // Negating after the cast to unsigned cannot overflow: -3 becomes 2^64 - 3, and 0
            // minus that wraps to 3.
            const std::uint64_t taken = 0 - static_cast<std::uint64_t>(update.constant);
            // Needs of one place are not added up: a guard of 2 and a constant of -3 give 3.
            needs[update.place] = std::max(needs[update.place], taken);
        }
    mcc_cone_t cone;
    for (const auto& [place, count] : needs)
        if (count > 0)
            cone.atoms.push_back({{place}, count});
    return cone;
}

bool mcc_enabled(const petri_net_t& net, unsigned transition, const mcc_marking_t& marking)
{
    const petri_transition_t& t = net.transitions[transition];
    for (const petri_atom_t& guard : t.guards)
        if (marking[guard.place] < guard.count)
            return false;
    for (const petri_update_t& update : t.updates)
        if (update.constant < 0 && marking[update.place] < 0 - static_cast<std::uint64_t>(update.constant))
            return false;
    return true;
}

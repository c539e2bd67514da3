/*
 * Translates the atoms one by one and gives up on the whole set at the first that has no
 * single-place form.
 */
#include "mcc/mcc_petri_target.h"

#include <limits>

std::optional<std::vector<petri_cone_t>> mcc_petri_cones(const mcc_cone_set_t& cones)
{
    std::vector<petri_cone_t> target;
    for (const mcc_cone_t& cone : cones) {
        petri_cone_t out;
        for (const mcc_sum_atom_t& atom : cone.atoms) {
            // Zero tokens are present on every marking, so even a sum over several places may go.
            if (atom.count == 0)
                continue;
            if (atom.places.size() != 1 || atom.count > std::numeric_limits<std::uint32_t>::max())
                return std::nullopt;
            out.atoms.push_back({atom.places.front(), static_cast<std::uint32_t>(atom.count)});
        }
        target.push_back(std::move(out));
    }
    return target;
}

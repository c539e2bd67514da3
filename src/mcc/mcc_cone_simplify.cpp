#include "mcc/mcc_cone_simplify.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace {

bool disjoint(const std::vector<unsigned>& a, const std::vector<unsigned>& b)
{
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() && j != b.end()) {
        if (*i == *j)
            return false;
        if (*i < *j)
            ++i;
        else
            ++j;
    }
    return true;
}

bool atom_order(const mcc_sum_atom_t& a, const mcc_sum_atom_t& b)
{
    if (a.places != b.places)
        return a.places < b.places;
    return a.count > b.count;
}

// One bit per place (modulo 64): a cone of one-place atoms lies within
// another only if the other's bits are among its own.
std::uint64_t place_bits(const mcc_cone_t& cone)
{
    std::uint64_t bits = 0;
    for (const mcc_sum_atom_t& atom : cone.atoms)
        for (unsigned p : atom.places)
            bits |= std::uint64_t{1} << (p % 64);
    return bits;
}

bool one_place_atoms(const mcc_cone_t& cone)
{
    return std::all_of(cone.atoms.begin(), cone.atoms.end(),
                       [](const mcc_sum_atom_t& a) { return a.places.size() == 1; });
}

struct cone_key_t {
    std::uint64_t bits = 0;
    bool simple = false;
};

// Whether `inner` may lie within `outer` by their keys (a quick refusal).
bool may_lie_within(const cone_key_t& inner, const cone_key_t& outer)
{
    return !outer.simple || (outer.bits & ~inner.bits) == 0;
}

} // namespace

std::uint64_t mcc_forced_tokens(const mcc_cone_t& cone, const std::vector<unsigned>& places)
{
    std::vector<const mcc_sum_atom_t*> inside;
    for (const mcc_sum_atom_t& atom : cone.atoms)
        if (atom.count > 0 && std::includes(places.begin(), places.end(), atom.places.begin(), atom.places.end()))
            inside.push_back(&atom);
    std::stable_sort(inside.begin(), inside.end(),
                     [](const mcc_sum_atom_t* a, const mcc_sum_atom_t* b) { return a->count > b->count; });
    std::vector<const mcc_sum_atom_t*> chosen;
    std::uint64_t forced = 0;
    for (const mcc_sum_atom_t* atom : inside) {
        if (!std::all_of(chosen.begin(), chosen.end(),
                         [&](const mcc_sum_atom_t* c) { return disjoint(c->places, atom->places); }))
            continue;
        chosen.push_back(atom);
        const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - forced;
        forced += std::min(room, atom->count);
    }
    return forced;
}

bool mcc_cone_is_false(const mcc_cone_t& cone)
{
    return std::any_of(cone.atoms.begin(), cone.atoms.end(),
                       [](const mcc_sum_atom_t& a) { return a.places.empty() && a.count > 0; });
}

bool mcc_cone_within(const mcc_cone_t& inner, const mcc_cone_t& outer)
{
    if (mcc_cone_is_false(inner))
        return true;
    for (const mcc_sum_atom_t& atom : outer.atoms)
        if (atom.count > 0 && mcc_forced_tokens(inner, atom.places) < atom.count)
            return false;
    return true;
}

void mcc_simplify_cone(mcc_cone_t& cone)
{
    auto& atoms = cone.atoms;
    atoms.erase(std::remove_if(atoms.begin(), atoms.end(), [](const mcc_sum_atom_t& a) { return a.count == 0; }),
                atoms.end());
    std::sort(atoms.begin(), atoms.end(), atom_order);
    // Of atoms over the same places the first, largest, stays.
    atoms.erase(std::unique(atoms.begin(), atoms.end(),
                            [](const mcc_sum_atom_t& a, const mcc_sum_atom_t& b) { return a.places == b.places; }),
                atoms.end());
    // A one-place atom is implied only by one over the same place, gone
    // already; an atom over several places may be implied by the rest.
    for (std::size_t i = 0; i < atoms.size();) {
        if (atoms[i].places.size() < 2) {
            ++i;
            continue;
        }
        mcc_cone_t rest;
        rest.atoms = atoms;
        rest.atoms.erase(rest.atoms.begin() + static_cast<std::ptrdiff_t>(i));
        if (mcc_forced_tokens(rest, atoms[i].places) >= atoms[i].count)
            atoms.erase(atoms.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

void mcc_simplify_cones(mcc_cone_set_t& cones)
{
    for (mcc_cone_t& cone : cones)
        mcc_simplify_cone(cone);
    cones.erase(std::remove_if(cones.begin(), cones.end(), mcc_cone_is_false), cones.end());
    std::vector<cone_key_t> keys;
    for (const mcc_cone_t& cone : cones)
        keys.push_back({place_bits(cone), one_place_atoms(cone)});
    // Each cone is compared with those kept so far and those not yet seen:
    // a cone dropped lies within one kept at that moment, so every chain of
    // drops ends in a kept cone.
    std::vector<bool> dropped(cones.size(), false);
    for (std::size_t i = 0; i < cones.size(); ++i) {
        for (std::size_t j = 0; j < cones.size() && !dropped[i]; ++j) {
            if (j == i || dropped[j] || !may_lie_within(keys[i], keys[j]) || !mcc_cone_within(cones[i], cones[j]))
                continue;
            dropped[i] = j < i || !mcc_cone_within(cones[j], cones[i]);
        }
    }
    mcc_cone_set_t kept;
    for (std::size_t i = 0; i < cones.size(); ++i)
        if (!dropped[i])
            kept.push_back(std::move(cones[i]));
    cones = std::move(kept);
}

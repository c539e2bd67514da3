#include "mcc/mcc_linear_simplify.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

bool key_less(const mcc_linear_atom_t& a, const mcc_linear_atom_t& b)
{
    if (a.plus != b.plus)
        return a.plus < b.plus;
    return a.minus < b.minus;
}

bool same_key(const mcc_linear_atom_t& a, const mcc_linear_atom_t& b) { return a.plus == b.plus && a.minus == b.minus; }

// Holds everywhere: no places counted positively and a bound of at least 0.
bool trivially_true(const mcc_linear_atom_t& a) { return a.plus.empty() && a.bound >= 0; }

// Holds nowhere: no places counted negatively and a bound below 0.
bool trivially_false(const mcc_linear_atom_t& a) { return a.minus.empty() && a.bound < 0; }

// The opposite atom of a sorted cube: the same lists swapped.
const mcc_linear_atom_t* opposite(const mcc_linear_cube_t& cube, const mcc_linear_atom_t& a)
{
    mcc_linear_atom_t key{a.minus, a.plus, 0};
    auto it = std::lower_bound(cube.atoms.begin(), cube.atoms.end(), key, key_less);
    return it != cube.atoms.end() && same_key(*it, key) ? &*it : nullptr;
}

// Whether every marking of `inner` satisfies `outer`: each atom of the
// outer cube is matched by one of the inner with the same lists and a
// bound no larger (both sorted by their lists).
bool implies(const mcc_linear_cube_t& inner, const mcc_linear_cube_t& outer)
{
    if (outer.atoms.size() > inner.atoms.size())
        return false;
    auto it = inner.atoms.begin();
    for (const mcc_linear_atom_t& a : outer.atoms) {
        it = std::lower_bound(it, inner.atoms.end(), a, key_less);
        if (it == inner.atoms.end() || !same_key(*it, a) || it->bound > a.bound)
            return false;
    }
    return true;
}

// One bit per place (modulo 64) counted positively, and one per place
// counted negatively: a cube implies another only if the other's bits are
// among its own.
struct cube_bits_t {
    std::uint64_t plus = 0, minus = 0;

    bool within(const cube_bits_t& o) const { return (plus & ~o.plus) == 0 && (minus & ~o.minus) == 0; }
};

cube_bits_t bits_of(const mcc_linear_cube_t& cube)
{
    cube_bits_t bits;
    for (const mcc_linear_atom_t& a : cube.atoms) {
        for (unsigned p : a.plus)
            bits.plus |= std::uint64_t{1} << (p % 64);
        for (unsigned p : a.minus)
            bits.minus |= std::uint64_t{1} << (p % 64);
    }
    return bits;
}

} // namespace

bool mcc_simplify_cube(mcc_linear_cube_t& cube)
{
    auto& atoms = cube.atoms;
    std::sort(atoms.begin(), atoms.end(), [](const mcc_linear_atom_t& a, const mcc_linear_atom_t& b) {
        return key_less(a, b) || (same_key(a, b) && a.bound < b.bound);
    });
    atoms.erase(std::unique(atoms.begin(), atoms.end(), same_key), atoms.end());
    atoms.erase(std::remove_if(atoms.begin(), atoms.end(), trivially_true), atoms.end());
    for (const mcc_linear_atom_t& a : atoms) {
        if (trivially_false(a))
            return false;
        // a + its opposite: 0 <= bound + opposite bound.
        const mcc_linear_atom_t* o = opposite(cube, a);
        if (o && static_cast<__int128>(a.bound) + o->bound < 0)
            return false;
    }
    return true;
}

void mcc_simplify_cubes(mcc_linear_dnf_t& dnf)
{
    mcc_linear_dnf_t live;
    for (mcc_linear_cube_t& cube : dnf)
        if (mcc_simplify_cube(cube))
            live.push_back(std::move(cube));
    // As for cones: each cube is compared with those kept so far and those
    // not yet seen, so that every dropped cube lies within a kept one.
    std::vector<cube_bits_t> bits;
    for (const mcc_linear_cube_t& cube : live)
        bits.push_back(bits_of(cube));
    std::vector<bool> dropped(live.size(), false);
    for (std::size_t i = 0; i < live.size(); ++i)
        for (std::size_t j = 0; j < live.size() && !dropped[i]; ++j)
            if (j != i && !dropped[j] && bits[j].within(bits[i]) && implies(live[i], live[j]))
                dropped[i] = j < i || !implies(live[j], live[i]);
    dnf.clear();
    for (std::size_t i = 0; i < live.size(); ++i)
        if (!dropped[i])
            dnf.push_back(std::move(live[i]));
}

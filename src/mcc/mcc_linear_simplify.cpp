#include "mcc/mcc_linear_simplify.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t comparison_budget = std::size_t{1} << 22;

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

// The cubes by their atoms: each pair of place lists gets a number, and
// each number the cubes with an atom of it and their bounds.
struct atom_index_t {
    std::map<std::pair<std::vector<unsigned>, std::vector<unsigned>>, std::size_t> numbers;
    std::vector<std::vector<std::pair<std::size_t, std::int64_t>>> cubes; // by number: (cube, bound)

    std::size_t number(const mcc_linear_atom_t& a)
    {
        const auto [it, added] = numbers.try_emplace({a.plus, a.minus}, numbers.size());
        if (added)
            cubes.emplace_back();
        return it->second;
    }
};

// The cubes that `cube` (the i-th) implies, other than itself: those all
// of whose atoms it has with a bound no larger. `count` is all zeros, and
// is left so.
std::vector<std::size_t> implied_by(const mcc_linear_cube_t& cube, std::size_t i, const mcc_linear_dnf_t& dnf,
                                    atom_index_t& index, std::vector<std::size_t>& count)
{
    std::vector<std::size_t> touched, implied;
    for (const mcc_linear_atom_t& a : cube.atoms)
        for (const auto& [j, bound] : index.cubes[index.number(a)])
            if (j != i && a.bound <= bound && count[j]++ == 0)
                touched.push_back(j);
    for (std::size_t j : touched) {
        if (count[j] == dnf[j].atoms.size())
            implied.push_back(j);
        count[j] = 0;
    }
    return implied;
}

// An order of whole cubes (atoms by their lists, then bounds).
bool cube_less(const mcc_linear_cube_t& a, const mcc_linear_cube_t& b)
{
    return std::lexicographical_compare(a.atoms.begin(), a.atoms.end(), b.atoms.begin(), b.atoms.end(),
                                        [](const mcc_linear_atom_t& x, const mcc_linear_atom_t& y) {
                                            return key_less(x, y) || (same_key(x, y) && x.bound < y.bound);
                                        });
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
    dnf.clear();
    if (std::any_of(live.begin(), live.end(), [](const mcc_linear_cube_t& c) { return c.atoms.empty(); })) {
        dnf.push_back({});
        return;
    }
    // Equal cubes first, in one sort: the first of each stays.
    std::vector<std::size_t> order(live.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return cube_less(live[a], live[b]); });
    std::vector<bool> copy(live.size(), false);
    for (std::size_t k = 1; k < order.size(); ++k)
        copy[order[k]] = !cube_less(live[order[k - 1]], live[order[k]]);
    mcc_linear_dnf_t distinct;
    for (std::size_t i = 0; i < live.size(); ++i)
        if (!copy[i])
            distinct.push_back(std::move(live[i]));
    live = std::move(distinct);
    atom_index_t index;
    for (std::size_t j = 0; j < live.size(); ++j)
        for (const mcc_linear_atom_t& a : live[j].atoms)
            index.cubes[index.number(a)].emplace_back(j, a.bound);
    // The comparisons below cost the sum of the squares of the lists; a
    // union past that budget keeps its cubes that imply others.
    std::size_t work = 0;
    for (const auto& list : index.cubes)
        work += list.size() * list.size();
    if (work > comparison_budget) {
        dnf = std::move(live);
        return;
    }
    // As for cones: each cube is compared with those kept so far and those
    // not yet seen, so that every dropped cube lies within a kept one.
    std::vector<bool> dropped(live.size(), false);
    std::vector<std::size_t> count(live.size(), 0);
    for (std::size_t i = 0; i < live.size(); ++i)
        for (std::size_t j : implied_by(live[i], i, live, index, count))
            if (!dropped[j] && !dropped[i])
                dropped[i] = j < i || !implies(live[j], live[i]);
    for (std::size_t i = 0; i < live.size(); ++i)
        if (!dropped[i])
            dnf.push_back(std::move(live[i]));
}

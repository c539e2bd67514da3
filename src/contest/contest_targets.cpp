/*
 * Translates question targets into the `sum c * m >= bound` cubes that the state equation works
 * on. Both converters gather coefficients per place in an ordered map, and atom_of turns that map
 * into an atom, which gives ascending places and drops zeros.
 */
#include "contest/contest_targets.h"

#include "contest/contest_question.h"

#include <algorithm>
#include <map>

namespace {

linear_atom_t atom_of(const std::map<unsigned, std::int64_t>& terms, std::int64_t bound)
{
    linear_atom_t a;
    for (const auto& [p, c] : terms)
        if (c != 0)
            a.terms.emplace_back(p, c);
    a.bound = bound;
    return a;
}

} // namespace

linear_cube_t cube_of_cone(const mcc_cone_t& cone)
{
    linear_cube_t cube;
    for (const mcc_sum_atom_t& atom : cone.atoms) {
        std::map<unsigned, std::int64_t> terms;
        // Adding up keeps repeated places: places 4, 4, 7 with count 3 become 2*m4 + m7 >= 3.
        for (const unsigned p : atom.places)
            terms[p] += 1;
        cube.push_back(atom_of(terms, static_cast<std::int64_t>(atom.count)));
    }
    return cube;
}

linear_cube_t cube_of_linear(const mcc_linear_cube_t& cube)
{
    // sum(plus) - sum(minus) <= b  is  sum(minus) - sum(plus) >= -b.
    linear_cube_t out;
    // For example, m1 - m2 <= 3 becomes m2 - m1 >= -3. A place on both sides cancels to 0 and
    // drops out.
    for (const mcc_linear_atom_t& atom : cube.atoms) {
        std::map<unsigned, std::int64_t> terms;
        for (const unsigned p : atom.plus)
            terms[p] -= 1;
        for (const unsigned p : atom.minus)
            terms[p] += 1;
        out.push_back(atom_of(terms, -atom.bound));
    }
    return out;
}

std::optional<std::vector<linear_cube_t>> target_cubes(const contest_question_t& q)
{
    std::vector<linear_cube_t> cubes;
    // No cones gives an empty list, a target that holds nowhere; nullopt instead means the target
    // has no cube form.
    if (q.c.shape == mcc_shape_t::coverability) {
        for (const mcc_cone_t& cone : q.c.cones)
            cubes.push_back(cube_of_cone(cone));
        return cubes;
    }
    if (q.c.shape == mcc_shape_t::other && q.c.linear) {
        for (const mcc_linear_cube_t& cube : *q.c.linear)
            cubes.push_back(cube_of_linear(cube));
        return cubes;
    }
    return std::nullopt;
}

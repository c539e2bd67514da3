/*
 * Turns a formula into a union of linear cubes from the leaves up: comparisons and transition
 * needs give small unions, which conjunctions combine by product and disjunctions by
 * concatenation. One builder carries the net, the cap and the reason for a failure. A step that
 * fails returns false, and its callers pass that straight up to the entry point, which hands back
 * the reason instead of a normal form.
 */
#include "mcc/mcc_linear_dnf.h"

#include "mcc/mcc_enabling.h"
#include "mcc/mcc_linear_simplify.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

using dnf_t = mcc_linear_dnf_t;

dnf_t one_atom(mcc_linear_atom_t atom) { return {mcc_linear_cube_t{{std::move(atom)}}}; }

// left <= right as sum(left) - sum(right) <= right's constant - left's,
// the places on both sides cancelled.
dnf_t linear_comparison(const mcc_formula_t& f)
{
    // With constants of at most 2^62 both casts and the difference fit. For example, p1 + p2 + 1
    // <= p2 + p3 + 4 becomes p1 - p3 <= 3.
    const std::int64_t bound = static_cast<std::int64_t>(f.right.constant) - static_cast<std::int64_t>(f.left.constant);
    mcc_linear_atom_t atom{{}, {}, bound};
    const auto& l = f.left.places;
    const auto& r = f.right.places;
    // std::set_difference needs both lists sorted, which the formula's invariant provides.
    std::set_difference(l.begin(), l.end(), r.begin(), r.end(), std::back_inserter(atom.plus));
    std::set_difference(r.begin(), r.end(), l.begin(), l.end(), std::back_inserter(atom.minus));
    return one_atom(std::move(atom));
}

mcc_linear_cube_t enabled(const petri_net_t& net, unsigned t)
{
    // A transition without needs leaves the cube empty, and an empty cube holds on every marking.
    mcc_linear_cube_t cube;
    for (const mcc_sum_atom_t& need : mcc_enabling_cone(net, t).atoms)
        cube.atoms.push_back({{}, need.places, -static_cast<std::int64_t>(need.count)});
    return cube;
}

// Some guard place below its count: sum(p) <= count - 1.
dnf_t not_enabled(const petri_net_t& net, unsigned t)
{
    // Without needs the union stays empty, which is false: such a transition is never disabled.
    dnf_t dnf;
    for (const mcc_sum_atom_t& need : mcc_enabling_cone(net, t).atoms)
        dnf.push_back({{{need.places, {}, static_cast<std::int64_t>(need.count) - 1}}});
    return dnf;
}

struct cube_builder_t {
    const petri_net_t& net;
    std::size_t cap;
    std::string reason;

    bool too_many(std::size_t count)
    {
        if (count <= cap)
            return false;
        if (reason.empty())
            reason = "more than " + std::to_string(cap) + " cubes in the linear disjunctive normal form";
        return true;
    }

    // Both sides are within the cap already: the product cannot wrap.
    bool product(dnf_t& into, const dnf_t& other)
    {
        // The cap applies before simplification: 3 cubes times 4 fail a cap of 10 even if fewer
        // would remain.
        if (too_many(into.size() * other.size()))
            return false;
        dnf_t result;
        for (const mcc_linear_cube_t& a : into)
            for (const mcc_linear_cube_t& b : other) {
                // Conjunction distributes over the two unions, so each pair of cubes gives one
                // cube with the atoms of both. If either union is empty, so is the result.
                mcc_linear_cube_t both = a;
                both.atoms.insert(both.atoms.end(), b.atoms.begin(), b.atoms.end());
                result.push_back(std::move(both));
            }
        // Simplifying after each factor keeps the next product, and its count against the cap,
        // small.
        mcc_simplify_cubes(result);
        into = std::move(result);
        return true;
    }

    bool sum(dnf_t& into, const dnf_t& other)
    {
        if (too_many(into.size() + other.size()))
            return false;
        // Only appended here; the junction simplifies once after the last part, so duplicates
        // count towards the cap until then.
        into.insert(into.end(), other.begin(), other.end());
        return true;
    }

    bool junction(const std::vector<dnf_t>& parts, bool conjunction, dnf_t& out)
    {
        // Starts from the neutral element: one empty cube (true) for a product, no cubes (false)
        // for a sum. That is also the result when there are no parts.
        out.clear();
        if (conjunction)
            out.push_back({});
        for (const dnf_t& part : parts)
            if (!(conjunction ? product(out, part) : sum(out, part)))
                return false;
        mcc_simplify_cubes(out);
        return true;
    }

    // Not fireable means that each transition is disabled, so the negated case multiplies the
    // unions of failed needs, while the plain case collects one cube per transition. An empty list
    // gives false, or true when negated.
    bool fireability(const std::vector<unsigned>& transitions, bool negated, dnf_t& out)
    {
        std::vector<dnf_t> parts;
        for (unsigned t : transitions)
            parts.push_back(negated ? not_enabled(net, t) : dnf_t{enabled(net, t)});
        return junction(parts, negated, out);
    }

    bool build(const mcc_formula_t& f, dnf_t& out)
    {
        switch (f.kind) {
        case mcc_kind_t::truth:
            out = {mcc_linear_cube_t{}};
            return true;
        case mcc_kind_t::falsity:
            out.clear();
            return true;
        case mcc_kind_t::conjunction:
        case mcc_kind_t::disjunction: {
            std::vector<dnf_t> parts(f.children.size());
            for (std::size_t i = 0; i < f.children.size(); ++i)
                if (!build(f.children[i], parts[i]))
                    return false;
            return junction(parts, f.kind == mcc_kind_t::conjunction, out);
        }
        case mcc_kind_t::integer_le:
            out = linear_comparison(f);
            // Settles comparisons without places: 3 <= 5 has bound 2 and becomes the empty cube, 5
            // <= 3 has bound -2 and leaves no cubes.
            mcc_simplify_cubes(out);
            return true;
        case mcc_kind_t::fireable:
            return fireability(f.transitions, false, out);
        case mcc_kind_t::negation:
            // Negation is accepted only directly above fireability; over another kind it falls
            // through to the error below.
            if (f.children.front().kind == mcc_kind_t::fireable)
                return fireability(f.children.front().transitions, true, out);
            break;
        }
        reason = "not in negation normal form";
        return false;
    }
};

} // namespace

mcc_linear_build_t mcc_linear_normal_form(const petri_net_t& net, const mcc_formula_t& nnf, std::size_t cap)
{
    cube_builder_t builder{net, cap, {}};
    dnf_t dnf;
    // After a failure the builder's output may be half done, so it is discarded and only the
    // reason goes back.
    if (!builder.build(nnf, dnf))
        return {std::nullopt, builder.reason};
    return {std::move(dnf), {}};
}

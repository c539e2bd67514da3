/*
 * Turns a formula into a union of cones by recursion: build handles the leaves and hands
 * conjunctions and disjunctions to junction, which calls build for each child and merges the
 * parts. Partial unions are simplified along the way, so that later products start from fewer
 * cones. A false return travels straight up to mcc_upward_cones, which then gives back the
 * recorded reason in place of cones.
 */
#include "mcc/mcc_upward_cones.h"

#include "mcc/mcc_cone_simplify.h"
#include "mcc/mcc_enabling.h"

#include <utility>

namespace {

struct cone_builder_t {
    const petri_net_t& net;
    std::size_t cap;
    std::string reason;

    // Keeps the first reason given, and returns false so that a caller can return the call itself.
    bool fail(std::string why)
    {
        if (reason.empty())
            reason = std::move(why);
        return false;
    }

    // Since fail returns false, its negation is true, and the reason is recorded within the test.
    // With a cap of 4, a count of 4 is accepted and 5 is not.
    bool too_many(std::size_t count)
    {
        return count > cap && !fail("more than " + std::to_string(cap) + " cones in the disjunctive normal form");
    }

    // Distributes a conjunction over two unions: two cones times three give six, each with the
    // atoms of both its parents. An empty side stands for false and makes the result empty.
    bool product(mcc_cone_set_t& into, const mcc_cone_set_t& other)
    {
        // Both sides are within the cap already: the product cannot wrap.
        if (too_many(into.size() * other.size()))
            return false;
        mcc_cone_set_t result;
        for (const mcc_cone_t& a : into)
            for (const mcc_cone_t& b : other) {
                mcc_cone_t both = a;
                both.atoms.insert(both.atoms.end(), b.atoms.begin(), b.atoms.end());
                result.push_back(std::move(both));
            }
        mcc_simplify_cones(result);
        into = std::move(result);
        return true;
    }

    bool junction(const mcc_formula_t& f, mcc_cone_set_t& out)
    {
        const bool conjunction = f.kind == mcc_kind_t::conjunction;
        out.clear();
        // A cone without atoms holds on every marking, so it is the neutral start for products; a
        // disjunction starts from no cone, which is false.
        if (conjunction)
            out.push_back({});
        for (const mcc_formula_t& child : f.children) {
            mcc_cone_set_t part;
            if (!build(child, part))
                return false;
            if (conjunction && !product(out, part))
                return false;
            if (!conjunction) {
                // The sum is tested before simplification, so a union can be refused even if
                // simplifying would have brought it under the cap.
                if (too_many(out.size() + part.size()))
                    return false;
                out.insert(out.end(), part.begin(), part.end());
            }
        }
        mcc_simplify_cones(out);
        return true;
    }

    bool build(const mcc_formula_t& f, mcc_cone_set_t& out)
    {
        switch (f.kind) {
        case mcc_kind_t::truth:
            out = {mcc_cone_t{}};
            return true;
        case mcc_kind_t::falsity:
            out.clear();
            return true;
        case mcc_kind_t::conjunction:
        case mcc_kind_t::disjunction:
            return junction(f, out);
        case mcc_kind_t::integer_le:
            if (!f.left.places.empty())
                return fail(f.right.places.empty() ? "not upward closed: an upper bound on places"
                                                   : "not upward closed: a comparison of two sums of places");
            // Moves the right constant to the left, with the minimum keeping the bound from
            // falling below zero: 5 <= p + 2 needs p >= 3, and 2 <= p + 5 needs p >= 0.
            out = {mcc_cone_t{{{f.right.places, f.left.constant - std::min(f.left.constant, f.right.constant)}}}};
            mcc_simplify_cones(out);
            return true;
        case mcc_kind_t::fireable:
            if (too_many(f.transitions.size()))
                return false;
            out.clear();
            for (unsigned t : f.transitions)
                out.push_back(mcc_enabling_cone(net, t));
            mcc_simplify_cones(out);
            return true;
        case mcc_kind_t::negation:
            return fail("not upward closed: a transition not enabled");
        }
        return fail("unknown formula");
    }
};

} // namespace

// Looks at the form alone, without net or cap, so a formula accepted here can still fail to build
// because of the cap.
bool mcc_upward_by_form(const mcc_formula_t& f)
{
    switch (f.kind) {
    case mcc_kind_t::conjunction:
    case mcc_kind_t::disjunction:
        for (const mcc_formula_t& child : f.children)
            if (!mcc_upward_by_form(child))
                return false;
        return true;
    case mcc_kind_t::integer_le:
        return f.left.places.empty();
    case mcc_kind_t::negation:
        return false;
    default:
        return true;
    }
}

mcc_cone_build_t mcc_upward_cones(const petri_net_t& net, const mcc_formula_t& nnf, std::size_t cap)
{
    cone_builder_t builder{net, cap, {}};
    mcc_cone_set_t cones;
    if (!builder.build(nnf, cones))
        return {std::nullopt, builder.reason};
    return {std::move(cones), {}};
}

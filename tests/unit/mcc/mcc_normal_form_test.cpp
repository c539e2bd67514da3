// Every rewriting of a formula against the plain tree evaluation, on
// random formulas over random small nets and every marking with up to 4
// tokens per place: the simplified formula, the negation normal form and
// its negation, the linear disjunctive normal form, the union of cones of
// an upward-closed formula and the classification's target. Also the
// simplification of random unions of cones with sum atoms, and the form
// the normal forms promise.
#include "mcc/mcc_classify.h"
#include "mcc/mcc_cone_simplify.h"
#include "mcc/mcc_evaluate.h"
#include "mcc/mcc_formula_text.h"
#include "mcc/mcc_linear_dnf.h"
#include "mcc/mcc_normal_form.h"
#include "mcc/mcc_upward_cones.h"
#include "mcc_test_nets.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using rng_t = std::mt19937_64;

// Draws from 0 to n - 1, so n must be at least 1: with 0 the unsigned n - 1 wraps and the range
// becomes the whole of unsigned.
unsigned below(rng_t& rng, unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(rng); }

// The net stays at 1 to 4 places because the main test walks the full grid of markings: with 0 to
// 4 tokens, four places give 5^4 = 625 of them per round. A transition may end up with no input at
// all, which makes it fireable everywhere.
petri_net_t random_net(rng_t& rng)
{
    const unsigned places = 1 + below(rng, 4);
    std::vector<std::string> names;
    for (unsigned p = 0; p < places; ++p)
        names.push_back("p" + std::to_string(p));
    std::vector<mcc_test::transition_t> transitions;
    const unsigned count = 1 + below(rng, 3);
    for (unsigned t = 0; t < count; ++t) {
        mcc_test::transition_t tr{"t" + std::to_string(t), {}, {}};
        for (unsigned p = 0; p < places; ++p) {
            if (below(rng, 3) == 0)
                tr.in.push_back({p, 1 + below(rng, 3)});
            if (below(rng, 3) == 0)
                tr.out.push_back({p, 1 + below(rng, 2)});
        }
        transitions.push_back(tr);
    }
    return mcc_test::net_of(names, transitions);
}

// Draws with replacement, so the result is never empty but may repeat an index and is in no order.
// With n = 2 and at_most = 3, k is 1 or 2, and {1, 1} is possible. n must not be 0.
std::vector<unsigned> some_of(rng_t& rng, unsigned n, unsigned at_most)
{
    std::vector<unsigned> chosen;
    const unsigned k = 1 + below(rng, std::min(n, at_most));
    for (unsigned i = 0; i < k; ++i)
        chosen.push_back(below(rng, n));
    return chosen;
}

mcc_sum_t random_sum(rng_t& rng, const petri_net_t& net)
{
    // One sum in three is a bare constant from 0 to 5, so comparisons between two constants turn
    // up and have to be folded.
    if (below(rng, 3) == 0)
        return mcc_number(below(rng, 6));
    mcc_sum_t sum = mcc_tokens(some_of(rng, static_cast<unsigned>(net.places.size()), 3));
    // Some sums carry places and a constant together, which the simplifier has to cancel across a
    // comparison.
    if (below(rng, 4) == 0)
        sum.constant = below(rng, 3);
    return sum;
}

// With `upward`, the leaves and negations are those of an upward-closed
// formula most of the time.
mcc_formula_t random_formula(rng_t& rng, const petri_net_t& net, unsigned depth, bool upward)
{
    const unsigned transitions = static_cast<unsigned>(net.transitions.size());
    // At depth 0 only the four leaf cases can be picked. This ends the recursion and keeps depth -
    // 1 below from wrapping.
    const unsigned pick = below(rng, depth == 0 ? 4 : 8);
    switch (pick) {
    case 0:
        if (upward)
            return mcc_le(mcc_number(below(rng, 5)), random_sum(rng, net));
        return mcc_le(random_sum(rng, net), random_sum(rng, net));
    case 1:
        // One time in eight the transition list is empty, a leaf that no simplified formula may
        // still contain.
        return mcc_fireable(below(rng, 8) == 0 ? std::vector<unsigned>{} : some_of(rng, transitions, 2));
    case 2:
        // The negation turns an upper bound into a lower one: !(p0 <= 3) is p0 >= 4, which more
        // tokens cannot break.
        if (upward)
            return mcc_not(mcc_le(mcc_tokens(some_of(rng, static_cast<unsigned>(net.places.size()), 2)),
                                  mcc_number(below(rng, 4))));
        return mcc_not(mcc_fireable(some_of(rng, transitions, 2)));
    case 3:
        return mcc_constant(below(rng, 2) == 0);
    case 4:
        // The child is drawn without the upward bias, so even an upward draw can yield a formula
        // that is not upward closed. The tests therefore ask mcc_upward_by_form and do not rely on
        // the flag.
        return mcc_not(random_formula(rng, net, depth - 1, false) /* pushed through below */);
    default: {
        std::vector<mcc_formula_t> children;
        // Zero or one child is allowed on purpose: such connectives must be folded away before
        // simplified_form accepts the result.
        const unsigned n = below(rng, 4);
        for (unsigned i = 0; i < n; ++i)
            children.push_back(random_formula(rng, net, depth - 1, upward));
        // Picks 5 and 7 give a conjunction and 6 a disjunction, so conjunctions are twice as
        // frequent.
        return pick % 2 ? mcc_and(std::move(children)) : mcc_or(std::move(children));
    }
    }
}

// The form mcc_normal_form.h promises of a simplified formula (`nnf`: in
// negation normal form as well).
bool simplified_form(const mcc_formula_t& f, bool root, bool nnf)
{
    switch (f.kind) {
    case mcc_kind_t::truth:
    case mcc_kind_t::falsity:
        // A constant may only be the whole formula. Below a connective or a negation it would have
        // been absorbed, so the recursive calls pass root as false.
        return root;
    case mcc_kind_t::conjunction:
    case mcc_kind_t::disjunction:
        if (f.children.size() < 2)
            return false;
        // A child of its parent's own kind would mean that a nested conjunction or disjunction was
        // not flattened.
        for (const mcc_formula_t& c : f.children)
            if (c.kind == f.kind || !simplified_form(c, false, nnf))
                return false;
        return true;
    case mcc_kind_t::negation:
        // In negation normal form only fireability may stay negated, as a negated comparison can
        // be written as the opposite comparison. Double negations are refused in both forms.
        return (!nnf || f.children.front().kind == mcc_kind_t::fireable) &&
               f.children.front().kind != mcc_kind_t::negation && simplified_form(f.children.front(), false, nnf);
    case mcc_kind_t::integer_le: {
        // A constant common to both sides must be subtracted: p0 + 2 <= p1 + 1 has to appear as p0
        // + 1 <= p1.
        const bool both_constants = f.left.constant != 0 && f.right.constant != 0;
        // Without places on the left, k <= sum + c is settled if k <= c, as 0 <= p0 is, and
        // settled either way if the right side has no places.
        const bool decided = f.left.places.empty() && (f.right.places.empty() || f.left.constant <= f.right.constant);
        // The last term rejects comparisons that can never hold, such as p0 + 1 <= 0, while p0 <=
        // 0 remains allowed.
        return !both_constants && !decided && !(f.right.places.empty() && f.left.constant > f.right.constant);
    }
    case mcc_kind_t::fireable:
        return !f.transitions.empty();
    }
    return false;
}

// Every marking with 0 to `most` tokens per place.
std::vector<mcc_marking_t> all_markings(std::size_t places, std::uint64_t most)
{
    // Starts from the single all-zero marking. Each pass replaces every marking by most + 1 copies
    // that differ in place p, so the list grows by that factor per place.
    std::vector<mcc_marking_t> all{mcc_marking_t(places, 0)};
    for (std::size_t p = 0; p < places; ++p) {
        std::vector<mcc_marking_t> next;
        for (const mcc_marking_t& m : all)
            for (std::uint64_t v = 0; v <= most; ++v) {
                next.push_back(m);
                next.back()[p] = v;
            }
        all = std::move(next);
    }
    return all;
}

TEST(MccNormalForms, AgreeWithThePlainEvaluationOnEveryMarking)
{
    rng_t rng(20250607);
    unsigned upward_seen = 0, coverability_seen = 0;
    for (unsigned round = 0; round < 1500; ++round) {
        const petri_net_t net = random_net(rng);
        // Even rounds lean towards upward-closed formulas, so that cones and coverability are
        // exercised as well as the general case.
        const mcc_formula_t f = random_formula(rng, net, 1 + below(rng, 4), round % 2 == 0);
        SCOPED_TRACE("round " + std::to_string(round) + ": " + mcc_formula_text(net, f));
        const mcc_formula_t simple = mcc_simplify(net, f);
        const mcc_formula_t nnf = mcc_negation_normal_form(net, f);
        const mcc_formula_t negated = mcc_negated_normal_form(net, f);
        ASSERT_TRUE(simplified_form(simple, true, false)) << mcc_formula_text(net, simple);
        ASSERT_TRUE(simplified_form(nnf, true, true)) << mcc_formula_text(net, nnf);
        ASSERT_TRUE(simplified_form(negated, true, true)) << mcc_formula_text(net, negated);
        // The linear form must exist in every round, whereas cones must exist exactly when the
        // form is upward. Both are built from nnf, so a wrong normal form would show up in them
        // too.
        const mcc_linear_build_t linear = mcc_linear_normal_form(net, nnf, 100000);
        ASSERT_TRUE(linear.dnf) << linear.reason;
        const bool upward = mcc_upward_by_form(nnf);
        const mcc_cone_build_t cones = mcc_upward_cones(net, nnf, 100000);
        ASSERT_EQ(cones.cones.has_value(), upward) << cones.reason;
        upward_seen += upward;
        const mcc_question_t q{"Q", round % 3 ? mcc_ask_t::reachable : mcc_ask_t::invariant, f, {}, {}};
        const mcc_classification_t c = mcc_classify(net, q);
        coverability_seen += c.shape == mcc_shape_t::coverability;
        for (const mcc_marking_t& m : all_markings(net.places.size(), 4)) {
            const bool value = mcc_evaluate(net, f, m);
            ASSERT_EQ(mcc_evaluate(net, simple, m), value);
            ASSERT_EQ(mcc_evaluate(net, nnf, m), value);
            ASSERT_EQ(mcc_evaluate(net, negated, m), !value);
            ASSERT_EQ(mcc_linear_holds(*linear.dnf, m), value) << mcc_linear_text(net, *linear.dnf);
            if (upward) {
                ASSERT_EQ(mcc_cones_contain(*cones.cones, m), value) << mcc_cones_text(net, *cones.cones);
            }
            // With flipped set, the target is the formula's complement: where the formula is true,
            // the target must be false.
            ASSERT_EQ(mcc_evaluate(net, c.target, m), value != c.flipped);
            if (c.shape == mcc_shape_t::coverability) {
                ASSERT_EQ(mcc_cones_contain(c.cones, m), value != c.flipped);
            } else if (c.linear) {
                ASSERT_EQ(mcc_linear_holds(*c.linear, m), value != c.flipped);
            }
        }
    }
    // The generator reaches both shapes often enough to mean something.
    EXPECT_GT(upward_seen, 300u);
    EXPECT_GT(coverability_seen, 300u);
}

// An upward-closed formula by its form is upward closed: adding tokens
// never makes it false.
TEST(MccNormalForms, UpwardByFormIsUpwardClosed)
{
    rng_t rng(7);
    for (unsigned round = 0; round < 600; ++round) {
        const petri_net_t net = random_net(rng);
        const mcc_formula_t nnf = mcc_negation_normal_form(net, random_formula(rng, net, 1 + below(rng, 3), true));
        if (!mcc_upward_by_form(nnf))
            continue;
        SCOPED_TRACE(mcc_formula_text(net, nnf));
        for (const mcc_marking_t& m : all_markings(net.places.size(), 3)) {
            if (!mcc_evaluate(net, nnf, m))
                continue;
            // Single added tokens are enough, since any larger marking is reached by a chain of
            // such steps.
            for (std::size_t p = 0; p < m.size(); ++p) {
                mcc_marking_t more = m;
                more[p] += 1;
                ASSERT_TRUE(mcc_evaluate(net, nnf, more));
            }
        }
    }
}

mcc_cone_set_t random_cones(rng_t& rng, unsigned places)
{
    // Gives 0 to 6 cones of 0 to 3 atoms, so the empty union and cones without atoms are covered.
    mcc_cone_set_t cones(below(rng, 7));
    for (mcc_cone_t& cone : cones) {
        const unsigned atoms = below(rng, 4);
        for (unsigned a = 0; a < atoms; ++a) {
            mcc_sum_atom_t atom;
            if (below(rng, 12) != 0)
                atom.places = mcc_tokens(some_of(rng, places, 3)).places;
            atom.count = below(rng, 5);
            cone.atoms.push_back(atom);
        }
    }
    return cones;
}

TEST(MccNormalForms, SimplifiedConesHoldTheSameMarkings)
{
    rng_t rng(11);
    unsigned dropped = 0;
    for (unsigned round = 0; round < 3000; ++round) {
        const unsigned places = 1 + below(rng, 4);
        const mcc_cone_set_t cones = random_cones(rng, places);
        mcc_cone_set_t simple = cones;
        mcc_simplify_cones(simple);
        dropped += cones.size() - simple.size();
        for (const mcc_marking_t& m : all_markings(places, 4))
            ASSERT_EQ(mcc_cones_contain(simple, m), mcc_cones_contain(cones, m))
                << "round " << round << ": " << m.size();
        // Both orders of each pair are tried, so two equal cones left in the result fail as well
        // as one nested in another.
        for (std::size_t i = 0; i < simple.size(); ++i)
            for (std::size_t j = 0; j < simple.size(); ++j)
                ASSERT_TRUE(i == j || !mcc_cone_within(simple[i], simple[j])) << "round " << round;
    }
    EXPECT_GT(dropped, 1000u);
}

} // namespace

// The classification of questions: a table of small formulas with their
// shape and their target (the cones of a coverability-shaped question, the
// reason and the linear normal form of another), the caps of both normal
// forms, and the examinations built from the net alone.
#include "mcc/mcc_classify.h"
#include "mcc/mcc_formula_text.h"
#include "mcc/mcc_net_examinations.h"
#include "mcc/mcc_petri_target.h"
#include "mcc_test_nets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Classifies small formulas against a net and compares the shape and the printed target with what
// is expected. A question that comes down to lower bounds on token sums becomes a set of cones, a
// disjunction of conjunctions; one that keeps an upper bound or a difference of sums gets a reason
// and, within its cap, a linear normal form. An invariant is negated first, which the flipped flag
// records. The later tests cover the caps, the cones drawn from the net alone, and the conversion
// to the net model's cones, which hold one place per atom.
mcc_formula_t at_least(std::uint64_t k, std::vector<unsigned> places)
{
    return mcc_le(mcc_number(k), mcc_tokens(std::move(places)));
}

// Negating this gives a lower bound one higher: not (p2 <= 3) is p2 >= 4, which is how an upper
// bound under an invariant still ends as a cone.
mcc_formula_t at_most(std::vector<unsigned> places, std::uint64_t k)
{
    return mcc_le(mcc_tokens(std::move(places)), mcc_number(k));
}

// The last two fields, the places of a bound question and the reading error, stay empty here; the
// test that needs them fills them in directly.
mcc_question_t question(mcc_ask_t ask, mcc_formula_t f) { return {"Q", ask, std::move(f), {}, {}}; }

struct classify_case_t {
    const char* name;
    mcc_question_t question;
    mcc_shape_t shape;
    // True for the invariant rows: their target describes the states that break the invariant, so
    // reaching it makes the invariant false.
    bool flipped;
    std::string target;     // coverability: the cones; other: the linear normal form
    std::string reason = {}; // other: part of the reason
};

// Some rows worked out. In distribution, (p0 >= 1 | p1 >= 1) & (p0 >= 2 | p2 >= 1) has four
// products; p0 >= 1 & p0 >= 2 shrinks to p0 >= 2, which also absorbs p1 >= 1 & p0 >= 2, so three
// cones remain. The sum p0 + p1 >= 4 is dropped beside p0 >= 2 and p1 >= 3, which already give 5,
// but kept beside p0 >= 2 and p1 >= 1, which give only 3. In cancelled_to_upper_bound, p1 stands
// on both sides of p0 + p1 <= p1 + 2 and leaves p0 <= 2.
std::vector<classify_case_t> classify_cases()
{
    using A = mcc_ask_t;
    using S = mcc_shape_t;
    // small_net: t0 needs p0 >= 1, t1 needs p1 >= 2 and p2 >= 1, t2 nothing.
    return {
        {"sum_stays_one_atom", question(A::reachable, at_least(1000, {0, 1, 2})), S::coverability, false,
         "p0 + p1 + p2 >= 1000"},
        {"fireable_is_its_cone", question(A::reachable, mcc_fireable({1})), S::coverability, false,
         "(p1 >= 2 & p2 >= 1)"},
        {"always_enabled_is_true", question(A::reachable, mcc_fireable({0, 2})), S::coverability, false, "true"},
        {"invariant_upper_bound", question(A::invariant, at_most({2}, 3)), S::coverability, true, "p2 >= 4"},
        {"invariant_not_fireable", question(A::invariant, mcc_not(mcc_fireable({0, 1}))), S::coverability, true,
         "(p0 >= 1 | (p1 >= 2 & p2 >= 1))"},
        {"double_negation", question(A::reachable, mcc_not(mcc_not(at_least(2, {3})))), S::coverability, false,
         "p3 >= 2"},
        {"negated_upper_bound", question(A::reachable, mcc_not(at_most({0, 3}, 4))), S::coverability, false,
         "p0 + p3 >= 5"},
        {"distribution",
         question(A::reachable, mcc_and({mcc_or({at_least(1, {0}), at_least(1, {1})}),
                                         mcc_or({at_least(2, {0}), at_least(1, {2})})})),
         S::coverability, false, "(p0 >= 2 | (p0 >= 1 & p2 >= 1) | (p1 >= 1 & p2 >= 1))"},
        {"subsumed_cone_dropped",
         question(A::reachable, mcc_or({mcc_and({at_least(3, {0}), at_least(1, {1})}), at_least(1, {0})})),
         S::coverability, false, "p0 >= 1"},
        {"implied_sum_dropped",
         question(A::reachable, mcc_and({at_least(2, {0}), at_least(3, {1}), at_least(4, {0, 1})})),
         S::coverability, false, "(p0 >= 2 & p1 >= 3)"},
        {"sum_kept_beside_smaller_parts",
         question(A::reachable, mcc_and({at_least(2, {0}), at_least(1, {1}), at_least(4, {0, 1})})),
         S::coverability, false, "(p0 >= 2 & p0 + p1 >= 4 & p1 >= 1)"},
        {"false_cone_dropped", question(A::reachable, mcc_or({mcc_and({at_least(1, {0}), mcc_falsity()}), at_least(1, {2})})),
         S::coverability, false, "p2 >= 1"},
        {"invariant_true", question(A::invariant, mcc_truth()), S::coverability, true, "false"},
        {"cancelled_to_true", question(A::reachable, mcc_le(mcc_tokens({1}), mcc_tokens({0, 1}))), S::coverability,
         false, "true"},
        {"two_sums", question(A::reachable, mcc_le(mcc_tokens({3}), mcc_tokens({0, 1}))), S::other, false,
         "p3 - p0 - p1 <= 0", "comparison of two sums"},
        {"cancelled_to_upper_bound", question(A::reachable, mcc_le(mcc_tokens({0, 1}), mcc_sum_t{{1}, 2})), S::other,
         false, "p0 <= 2", "upper bound"},
        {"not_fireable", question(A::reachable, mcc_and({mcc_not(mcc_fireable({1})), mcc_le(mcc_tokens({3}), mcc_tokens({0}))})),
         S::other, false, "((p1 <= 1 & p3 - p0 <= 0) | (p2 <= 0 & p3 - p0 <= 0))", "not enabled"},
        {"invariant_fireable", question(A::invariant, mcc_fireable({0})), S::other, true, "p0 <= 0", "not enabled"},
        {"invariant_lower_bound", question(A::invariant, at_least(2, {1})), S::other, true, "p1 <= 1",
         "upper bound"},
    };
}

TEST(MccClassify, ShapeAndTargetOfEachFormula)
{
    const petri_net_t net = mcc_test::small_net();
    for (const classify_case_t& c : classify_cases()) {
        SCOPED_TRACE(c.name);
        const mcc_classification_t k = mcc_classify(net, c.question);
        // Shapes are compared by name so that a failure prints words. The check must stop the
        // test, because the shape decides which fields are read next.
        ASSERT_EQ(mcc_shape_name(k.shape), std::string(mcc_shape_name(c.shape))) << k.reason;
        EXPECT_EQ(k.flipped, c.flipped);
        if (c.shape == mcc_shape_t::coverability) {
            EXPECT_EQ(mcc_cones_text(net, k.cones), c.target);
        } else {
            ASSERT_TRUE(k.linear) << k.linear_reason;
            EXPECT_EQ(mcc_linear_text(net, *k.linear), c.target);
            EXPECT_NE(k.reason.find(c.reason), std::string::npos) << k.reason;
        }
    }
}

TEST(MccClassify, UnreadableAndBoundQuestions)
{
    const petri_net_t net = mcc_test::small_net();
    // A question that carries a reading error is not classified by its formula: the error text
    // itself becomes the reason.
    const mcc_classification_t refused = mcc_classify(net, {"Q", mcc_ask_t::reachable, {}, {}, "no such place"});
    EXPECT_EQ(refused.shape, mcc_shape_t::unreadable);
    EXPECT_EQ(refused.reason, "no such place");
    const mcc_classification_t bound = mcc_classify(net, {"Q", mcc_ask_t::place_bound, {}, {1, 3}, {}});
    EXPECT_EQ(bound.shape, mcc_shape_t::bound);
    EXPECT_EQ(bound.bound_places, (std::vector<unsigned>{1, 3}));
}

// 12 conjuncts, each a disjunction over two places of its own: 2^12 = 4096
// cones (or cubes), none within another.
mcc_formula_t twelve_pairs(bool upward)
{
    std::vector<mcc_formula_t> conjuncts;
    for (unsigned i = 0; i < 12; ++i) {
        // Pair i takes places 2i and 2i + 1, so the last pair, i = 11, uses 22 and 23 and the net
        // needs 24 places.
        const unsigned a = 2 * i, b = 2 * i + 1;
        conjuncts.push_back(upward ? mcc_or({at_least(1, {a}), at_least(1, {b})})
                                   : mcc_or({at_most({a}, 3), at_most({b}, 3)}));
    }
    return mcc_and(std::move(conjuncts));
}

TEST(MccClassify, TheCapsOfTheNormalForms)
{
    const mcc_formula_t upward = twelve_pairs(true);
    const mcc_formula_t downward = twelve_pairs(false);
    // Places are enough: the formulas name no transition, so the net has none.
    petri_net_t net;
    for (unsigned p = 0; p < 24; ++p)
        net.places.push_back("p" + std::to_string(p));
    // A cap is the largest size still allowed: 4096 cones or cubes fit under 4096 and fail under
    // 4095.
    const mcc_caps_t below{4095, 4095}, exact{4096, 4096};

    // Past the cap the formula moves to the shape other, although it has only lower bounds; no
    // shortened set of cones is passed off as the whole target.
    const mcc_classification_t capped = mcc_classify(net, question(mcc_ask_t::reachable, upward), below);
    EXPECT_EQ(capped.shape, mcc_shape_t::other);
    EXPECT_NE(capped.reason.find("more than 4095 cones"), std::string::npos) << capped.reason;
    const mcc_classification_t roomy = mcc_classify(net, question(mcc_ask_t::reachable, upward), exact);
    ASSERT_EQ(roomy.shape, mcc_shape_t::coverability);
    EXPECT_EQ(roomy.cones.size(), 4096u);

    // Here the upper bounds already make the shape other, so the cap only costs the linear form,
    // and linear_reason says why.
    const mcc_classification_t linear_capped = mcc_classify(net, question(mcc_ask_t::reachable, downward), below);
    EXPECT_EQ(linear_capped.shape, mcc_shape_t::other);
    EXPECT_FALSE(linear_capped.linear);
    EXPECT_NE(linear_capped.linear_reason.find("more than 4095 cubes"), std::string::npos);
    const mcc_classification_t linear = mcc_classify(net, question(mcc_ask_t::reachable, downward), exact);
    ASSERT_TRUE(linear.linear);
    EXPECT_EQ(linear.linear->size(), 4096u);
}

TEST(MccClassify, OneSafeAndQuasiLivenessFromTheNet)
{
    const petri_net_t net = mcc_test::small_net();
    // The cones describe a violation: some place holding two tokens or more.
    EXPECT_EQ(mcc_cones_text(net, mcc_one_safe_cones(net)), "(p0 >= 2 | p1 >= 2 | p2 >= 2 | p3 >= 2)");
    const mcc_cone_set_t live = mcc_quasi_liveness_cones(net);
    // One cone for each transition, in the net's order; t2 needs no tokens, so its cone has no
    // atoms and prints as true.
    ASSERT_EQ(live.size(), 3u);
    EXPECT_EQ(mcc_cones_text(net, {live[0]}), "p0 >= 1");
    EXPECT_EQ(mcc_cones_text(net, {live[1]}), "(p1 >= 2 & p2 >= 1)");
    EXPECT_EQ(mcc_cones_text(net, {live[2]}), "true");
    // The flags are read in opposite ways: one-safe fails as soon as one is set, since its cones
    // are violations, while quasi-liveness fails as soon as one is missing.
    EXPECT_TRUE(mcc_one_safe_answer({false, false}));
    EXPECT_FALSE(mcc_one_safe_answer({false, true}));
    EXPECT_TRUE(mcc_quasi_liveness_answer({true, true}));
    EXPECT_FALSE(mcc_quasi_liveness_answer({true, false}));
}

} // namespace

namespace {

TEST(MccClassify, TargetsOfOnePlaceAtomsAsTheNetModelsCones)
{
    // The count 4294967295 is 2^32 - 1, the largest a 32-bit count can hold; the second cone is
    // empty, which means true, and must survive the conversion as a cone without atoms.
    const mcc_cone_set_t plain = {mcc_cone_t{{{{2}, 3}, {{0}, 4294967295u}}}, mcc_cone_t{}};
    const std::optional<std::vector<petri_cone_t>> cones = mcc_petri_cones(plain);
    ASSERT_TRUE(cones);
    ASSERT_EQ(cones->size(), 2u);
    ASSERT_EQ((*cones)[0].atoms.size(), 2u);
    EXPECT_EQ((*cones)[0].atoms[0].place, 2u);
    EXPECT_EQ((*cones)[0].atoms[0].count, 3u);
    EXPECT_EQ((*cones)[0].atoms[1].count, 4294967295u);
    EXPECT_TRUE((*cones)[1].atoms.empty());
    // The optional covers the whole set, so an atom that cannot be expressed gives no result
    // instead of a changed target. A count of 2^32 cut to 32 bits would become 0, a condition that
    // always holds.
    EXPECT_FALSE(mcc_petri_cones({mcc_cone_t{{{{0, 1}, 2}}}}));             // a sum
    EXPECT_FALSE(mcc_petri_cones({mcc_cone_t{{{{0}, 4294967296ull}}}}));  // too many tokens
}

} // namespace

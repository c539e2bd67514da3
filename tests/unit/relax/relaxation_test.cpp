// The linear relaxation on small systems whose answers are known by hand,
// and the exact check of its certificates (it accepts what the solver
// found and rejects tampered certificates).
#include "relax/relaxation.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

relax_move_t thread(unsigned s1, unsigned l1, unsigned s2, unsigned l2)
{
    return {s1, l1, s2, l2, relax_kind_t::thread};
}
relax_move_t bcast(unsigned s1, unsigned l1, unsigned s2, unsigned l2)
{
    return {s1, l1, s2, l2, relax_kind_t::broadcast};
}
relax_move_t spawn(unsigned s1, unsigned l1, unsigned s2, unsigned l2)
{
    return {s1, l1, s2, l2, relax_kind_t::spawn};
}

struct relax_case_t {
    const char* name;
    relax_system_t system;
    relax_target_t target;
    bool by_equation;  // ruled out by the marking equation alone
    bool by_refinement; // ruled out with the refinement
};

// A lock: shared 0 free, 1 held; local 0 idle, 1 holding it.
const relax_system_t lock_system{2, 2, {thread(0, 0, 1, 1), thread(1, 1, 0, 0)}, 0, 0, false, {}, {}};
// Leaving shared 0 is the only way into local 1, and nothing returns; a
// cycle through locals 1 and 2 spawns threads into local 3. The marking
// equation balances the cycle without ever entering it.
const relax_system_t borrow_system{
    2, 4, {thread(0, 0, 1, 1), thread(0, 1, 0, 2), spawn(0, 2, 0, 3), thread(0, 2, 0, 1)}, 0, 0, false, {}, {}};
const relax_system_t isolated_system{3, 4, {thread(0, 0, 1, 1), thread(1, 0, 0, 0)}, 0, 0, false, {}, {}};
relax_system_t borrow_returning()
{
    relax_system_t s = borrow_system;
    s.moves.push_back(thread(1, 1, 0, 1));
    return s;
}

const relax_case_t cases[] = {
    {"lock_two_holders", lock_system, {1, {1, 1}}, true, true},
    {"lock_one_holder", lock_system, {1, {1}}, false, false},
    {"lock_free_with_holder", lock_system, {0, {1}}, true, true},
    // A broadcast moves any number of threads: two threads can end in local 2.
    {"broadcast_moves_many", {1, 3, {thread(0, 0, 0, 1), bcast(0, 1, 0, 2)}, 0, 0, false, {}, {}}, {0, {2, 2}}, false,
     false},
    // A broadcast to a shared state with no way back: local 2 only after it.
    // The marking equation moves its amount without firing it; the
    // refinement drops the broadcast and with it the amount.
    {"broadcast_one_way", {2, 3, {thread(0, 0, 0, 1), bcast(0, 1, 1, 2)}, 0, 0, false, {}, {}}, {0, {2}}, false, true},
    // A single thread spawns as often as it likes but stays where it is.
    {"spawn_many_children", {1, 2, {spawn(0, 0, 0, 1)}, 0, 0, true, {}, {}}, {0, {1, 1, 1}}, false, false},
    {"spawn_parent_stays_one", {1, 2, {spawn(0, 0, 0, 1)}, 0, 0, true, {}, {}}, {0, {0, 0}}, true, true},
    // A spawn whose source local is never marked never fires.
    {"spawn_from_unmarked", {1, 3, {spawn(0, 1, 0, 2)}, 0, 0, false, {}, {}}, {0, {2}}, true, true},
    // A pool of free threads in local 2 (the engines' spawn pool).
    {"free_local", {1, 3, {thread(0, 2, 0, 1)}, 0, 0, true, {2}, {}}, {0, {1, 1}}, false, false},
    {"single_thread_two_copies", {1, 2, {thread(0, 0, 0, 1)}, 0, 0, true, {}, {}}, {0, {1, 1}}, true, true},
    // Locals 2 and 3 and shared state 2 take part in no move: a target on
    // one of them is ruled out, one beside them is not.
    {"isolated_local", isolated_system, {0, {1, 3}}, true, true},
    {"isolated_shared", isolated_system, {2, {}}, true, true},
    {"beside_isolated_places", isolated_system, {1, {1, 1}}, false, false},
    {"refinement_needed", borrow_system, {0, {3}}, false, true},
    {"refinement_close_but_coverable", borrow_returning(), {0, {3}}, false, false},
};

class RelaxationCase : public ::testing::TestWithParam<relax_case_t> {};

TEST_P(RelaxationCase, AnswersAsKnownAndCertifiesExactly)
{
    const relax_case_t& c = GetParam();
    {
        relaxation_t r(c.system);
        const relax_answer_t a = r.query(c.target, false);
        EXPECT_EQ(a.ruled_out, c.by_equation);
        if (a.ruled_out) {
            EXPECT_TRUE(certificate_rules_out(r.net(), c.target, a.certificate));
        }
    }
    relaxation_t r(c.system);
    const relax_answer_t a = r.query(c.target, true);
    EXPECT_EQ(a.ruled_out, c.by_refinement);
    if (a.ruled_out) {
        EXPECT_TRUE(certificate_rules_out(r.net(), c.target, a.certificate));
        if (!c.by_equation) {
            EXPECT_EQ(std::string(a.by), "refinement");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Systems, RelaxationCase, ::testing::ValuesIn(cases),
                         [](const auto& test) { return std::string(test.param.name); });

// Every change of a weight or an unmarked place of a valid certificate, and
// a target below the ruled-out one, must be rejected by the exact check,
// unless the changed certificate still holds (then the check must say so
// consistently with a direct computation, which here means: larger
// weights that stay invariant are fine, so only changes that break a
// condition are made).
TEST(RelaxationCertificate, RejectsTamperedCertificates)
{
    relaxation_t r(borrow_system);
    const relax_target_t target{0, {3}};
    const relax_answer_t a = r.query(target, true);
    ASSERT_TRUE(a.ruled_out);
    ASSERT_TRUE(certificate_rules_out(r.net(), target, a.certificate));

    // Dropping the last stage leaves nothing that rules the target out.
    relax_certificate_t shorter = a.certificate;
    shorter.stages.pop_back();
    EXPECT_FALSE(certificate_rules_out(r.net(), target, shorter));
    // A target that is coverable (local 0 at shared 0) is not ruled out by it.
    EXPECT_FALSE(certificate_rules_out(r.net(), relax_target_t{0, {0}}, a.certificate));
    // An unmarked stage claiming the initial local never holds a thread.
    relax_certificate_t initial = a.certificate;
    initial.stages.insert(initial.stages.begin(),
                          relax_stage_t{relax_stage_t::unmarked, {r.net().local_place(0)}, {}});
    EXPECT_FALSE(certificate_rules_out(r.net(), target, initial));
    // Weights on the generated local would let the generator increase them.
    relax_certificate_t gen = a.certificate;
    for (relax_stage_t& s : gen.stages)
        if (s.kind == relax_stage_t::invariant)
            s.weights.push_back({r.net().local_place(0), 1});
    EXPECT_FALSE(certificate_rules_out(r.net(), target, gen));
}

TEST(RelaxationCertificate, LockInvariantIsExactAndTamperingBreaksIt)
{
    relaxation_t r(lock_system);
    const relax_target_t target{1, {1, 1}};
    const relax_answer_t a = r.query(target, false);
    ASSERT_TRUE(a.ruled_out);
    ASSERT_EQ(a.certificate.stages.back().kind, relax_stage_t::invariant);
    for (std::size_t i = 0; i < a.certificate.stages.back().weights.size(); ++i) {
        relax_certificate_t t = a.certificate;
        t.stages.back().weights[i].second += 1; // breaks the balance of acquire or release
        EXPECT_FALSE(certificate_rules_out(r.net(), target, t)) << "weight " << i;
    }
    relax_certificate_t negative = a.certificate;
    negative.stages.back().weights[0].second = -negative.stages.back().weights[0].second;
    EXPECT_FALSE(certificate_rules_out(r.net(), target, negative));
}

TEST(Relaxation, KeptInvariantsDecideLargerTargets)
{
    relaxation_t r(lock_system);
    ASSERT_TRUE(r.query({1, {1, 1}}, false).ruled_out);
    const std::uint64_t calls = r.ctr_solver_calls;
    const relax_answer_t a = r.query({1, {0, 1, 1, 1}}, false);
    EXPECT_TRUE(a.ruled_out);
    EXPECT_EQ(r.ctr_solver_calls, calls);
    EXPECT_EQ(std::string(a.by), "kept invariant");
    EXPECT_TRUE(certificate_rules_out(r.net(), {1, {0, 1, 1, 1}}, a.certificate));

    // Without the solver: the kept weights, weighed over the target's places
    // alone, rule out what lies above and nothing coverable.
    EXPECT_TRUE(r.query_kept({1, {1, 1, 1}}));
    EXPECT_TRUE(r.query_kept({0, {0, 1, 1}}));
    EXPECT_FALSE(r.query_kept({1, {1}}));
    EXPECT_FALSE(r.query_kept({0, {0, 0, 0}}));
    EXPECT_EQ(r.ctr_solver_calls, calls);
    EXPECT_THROW(r.query_kept({2, {}}), std::invalid_argument);
    EXPECT_THROW(r.query_kept({0, {2}}), std::invalid_argument);
}

TEST(Relaxation, KeptRefinementCertificatesDecideLargerTargets)
{
    // Local 2 only after a one-way broadcast: the marking equation does not
    // rule the target out, the refinement does (see the table above).
    const relax_system_t system{2, 3, {thread(0, 0, 0, 1), bcast(0, 1, 1, 2)}, 0, 0, false, {}, {}};
    relaxation_t r(system);
    const relax_answer_t first = r.query({0, {2}}, true, false);
    ASSERT_TRUE(first.ruled_out);
    ASSERT_EQ(std::string(first.by), "refinement");
    const std::uint64_t calls = r.ctr_solver_calls;

    // States above it: ruled out by the kept certificate, with and without
    // the solver; states a run reaches are not.
    const relax_answer_t larger = r.query({0, {1, 2}}, true, false);
    EXPECT_TRUE(larger.ruled_out);
    EXPECT_EQ(std::string(larger.by), "kept refinement");
    EXPECT_TRUE(r.query_kept({0, {2, 2}}));
    EXPECT_FALSE(r.query_kept({0, {1, 1}}));
    EXPECT_FALSE(r.query_kept({1, {2}}));
    EXPECT_EQ(r.ctr_solver_calls, calls);
    EXPECT_EQ(r.ctr_by_kept_refinement, 2u);
}

// A work cap ends a query before any solve that would pass it: the query
// answers "not ruled out", counts as cut, and its solver work stays within
// the cap; a cut refinement does not count as one run. The same query
// without a cap answers as before.
TEST(Relaxation, WorkCapEndsQueriesWithinTheirWork)
{
    enum cap_kind_t { nothing, marking_equation_only, marking_equation_bound };
    struct cap_case_t {
        const char* name;
        relax_system_t system;
        relax_target_t target;
        cap_kind_t cap;
        bool ruled_out;  // within the cap
        unsigned refinements;
    };
    const cap_case_t cap_cases[] = {
        {"lock_nothing_fits", lock_system, {1, {1, 1}}, nothing, false, 0},
        {"lock_within_the_bound", lock_system, {1, {1, 1}}, marking_equation_bound, true, 0},
        {"refinement_cut", borrow_system, {0, {3}}, marking_equation_only, false, 0},
        // On a net this small the refinement fits in what the bound leaves.
        {"refinement_within_the_bound", borrow_system, {0, {3}}, marking_equation_bound, true, 1},
    };
    for (const cap_case_t& c : cap_cases) {
        SCOPED_TRACE(c.name);
        relaxation_t r(c.system);
        std::uint64_t cap = 0;
        if (c.cap == marking_equation_bound)
            cap = r.marking_equation_work_bound(c.target);
        if (c.cap == marking_equation_only) {
            // The work of the marking equation's solve alone, as a twin takes it.
            relaxation_t twin(c.system);
            ASSERT_FALSE(twin.query(c.target, false).ruled_out);
            cap = twin.ctr_solver_work;
            ASSERT_GT(cap, 0u);
        }
        const relax_answer_t capped = r.query(c.target, true, true, cap);
        EXPECT_EQ(capped.ruled_out, c.ruled_out);
        EXPECT_EQ(r.ctr_cut_by_cap, c.ruled_out ? 0u : 1u);
        EXPECT_LE(r.ctr_solver_work, cap);
        EXPECT_EQ(r.ctr_solver_calls > 0, c.cap != nothing);
        EXPECT_EQ(r.ctr_refinements, c.refinements);
        if (capped.ruled_out) {
            EXPECT_TRUE(certificate_rules_out(r.net(), c.target, capped.certificate));
        }
        const relax_answer_t whole = r.query(c.target, true);
        EXPECT_TRUE(whole.ruled_out);
        EXPECT_TRUE(certificate_rules_out(r.net(), c.target, whole.certificate));
        EXPECT_EQ(r.ctr_cut_by_cap, c.ruled_out ? 0u : 1u);
    }
}

} // namespace

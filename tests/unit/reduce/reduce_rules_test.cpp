// Each rule alone on small nets where it must fire and where it must not:
// which places and transitions it leaves, and that the record's
// invariants hold. Then the fixpoint's own behaviour: rules feeding each
// other, the stop and the work limit, and the nets the rules do not read.
#include "reduce/carry.h"
#include "reduce/reduce.h"
#include "reduce_explorer.h"
#include "reduce_record_check.h"

#include <gtest/gtest.h>

namespace {

// One row of the table below: the text of a net, the single rule switched on for it, what the
// caller wants kept visible, and the exact names that must be left. A row where the rule must not
// fire lists every name of the net, from which the test works out that the rule's application
// count has to be zero.
struct rule_case_t {
    const char* name;
    rule_id_t rule;
    const char* net;
    // Given by name and turned into indices once the net is parsed, so they must be spelled as in
    // the net text.
    std::vector<std::string> visible_places, visible_transitions;
    std::vector<std::string> kept_places;      // all of them, in order
    // A merged transition is listed under its joined ids: t1 followed by t2 becomes t1+t2.
    std::vector<std::string> kept_transitions; // all of them, in order
};

// Most rules have rows that differ in one detail, so that the detail decides. In "shifted by two",
// q starts at 3 and a at 1, and both change alike, so q is a + 2 at all times; t1 needs 3 of q,
// which is 1 of a, and t1 asks for that already, so q goes. With 4 of q, t1 would need 2 of a but
// asks for only 1, so q stays. In the constant place rows c holds 1 forever: the guard of t1 on c
// is true and is dropped, the guard of t2 on 2 is false and t2 goes.
const std::vector<rule_case_t> rule_cases = {
    {"dead behind an empty place", rule_id_t::dead_transitions, "places a=1 d\nt1: d -> a\nt2: a -> a", {}, {},
     {"a"}, {"t2"}},
    {"dead chain", rule_id_t::dead_transitions, "places a=1 d e\nt1: d -> e\nt2: e -> a\nt3: a -> a", {}, {},
     {"a"}, {"t3"}},
    {"a visible empty place stays", rule_id_t::dead_transitions, "places a=1 d\nt1: d -> a\nt2: a -> a", {"d"}, {},
     {"a", "d"}, {"t2"}},
    {"marked through a transition", rule_id_t::dead_transitions, "places a=1 b\nt1: a -> b\nt2: b -> a", {}, {},
     {"a", "b"}, {"t1", "t2"}},
    {"too few tokens is not structural", rule_id_t::dead_transitions, "places a=1 b\nt1: 2*a -> b", {}, {},
     {"a", "b"}, {"t1"}},

    {"constant place: guard true or false", rule_id_t::constant_places,
     "places c=1 a=1 b\nt1: c + a -> c + b\nt2: 2*c + b -> 2*c + a", {}, {}, {"a", "b"}, {"t1"}},
    {"visible constant place stays", rule_id_t::constant_places,
     "places c=1 a=1 b\nt1: c + a -> c + b\nt2: 2*c + b -> 2*c + a", {"c"}, {}, {"c", "a", "b"}, {"t1"}},
    {"a place that changes", rule_id_t::constant_places, "places c=1 a\nt1: c -> a\nt2: a -> c", {}, {},
     {"c", "a"}, {"t1", "t2"}},

    {"a place only written", rule_id_t::unread_places, "places a=1 s\nt1: a -> a + s", {}, {}, {"a"}, {"t1"}},
    {"visible unread place", rule_id_t::unread_places, "places a=1 s\nt1: a -> a + s", {"s"}, {}, {"a", "s"},
     {"t1"}},
    {"read by a self-loop", rule_id_t::unread_places, "places a=1 s\nt1: a -> a + s\nt2: s -> s", {}, {},
     {"a", "s"}, {"t1", "t2"}},

    {"a self-loop", rule_id_t::neutral_transitions, "places a=1 b\nt1: 2*a -> 2*a\nt2: a -> b", {}, {}, {"a", "b"},
     {"t2"}},
    {"visible self-loop", rule_id_t::neutral_transitions, "places a=1 b\nt1: a -> a\nt2: a -> b", {}, {"t1"},
     {"a", "b"}, {"t1", "t2"}},
    {"a transition that moves", rule_id_t::neutral_transitions, "places a=1 b\nt1: a -> b", {}, {}, {"a", "b"},
     {"t1"}},

    {"two copies", rule_id_t::duplicate_transitions, "places a=1 b\nt1: a -> b\nt2: a -> b", {}, {}, {"a", "b"},
     {"t1"}},
    {"the visible copy kept", rule_id_t::duplicate_transitions, "places a=1 b\nt1: a -> b\nt2: a -> b", {}, {"t2"},
     {"a", "b"}, {"t2"}},
    {"two visible copies", rule_id_t::duplicate_transitions, "places a=1 b\nt1: a -> b\nt2: a -> b", {},
     {"t1", "t2"}, {"a", "b"}, {"t1", "t2"}},
    {"other weights", rule_id_t::duplicate_transitions, "places a=1 b\nt1: a -> b\nt2: 2*a -> b", {}, {},
     {"a", "b"}, {"t1", "t2"}},

    {"parallel places", rule_id_t::parallel_places, "places a=1 q=1 b\nt1: a + q -> b\nt2: b -> a + q", {}, {},
     {"a", "b"}, {"t1", "t2"}},
    {"shifted by two", rule_id_t::parallel_places, "places a=1 q=3 b\nt1: a + 3*q -> b + 2*q\nt2: b -> a + q", {},
     {}, {"a", "b"}, {"t1", "t2"}},
    {"needs more than the shift", rule_id_t::parallel_places,
     "places a=1 q=3 b\nt1: a + 4*q -> b + 3*q\nt2: b -> a + q", {}, {}, {"a", "q", "b"}, {"t1", "t2"}},
    {"both visible", rule_id_t::parallel_places, "places a=1 q=1 b\nt1: a + q -> b\nt2: b -> a + q", {"a", "q"}, {},
     {"a", "q", "b"}, {"t1", "t2"}},
    {"changed unlike", rule_id_t::parallel_places, "places a=1 q=1 b\nt1: a + q -> b\nt2: b -> a + 2*q", {}, {},
     {"a", "q", "b"}, {"t1", "t2"}},

    {"a sequence", rule_id_t::post_agglomeration, "places a=1 p b\nt1: a -> p\nt2: p -> b", {"a"}, {}, {"a", "b"},
     {"t1+t2"}},
    {"two inputs", rule_id_t::post_agglomeration, "places a=1 p b c\nt1: a -> p\nt3: c -> p\nt2: p -> b", {}, {},
     {"a", "b", "c"}, {"t1+t2", "t3+t2"}},
    {"two inputs, weight 2", rule_id_t::post_agglomeration,
     "places a=1 p b c\nt1: a -> 2*p\nt3: c -> 2*p\nt2: 2*p -> b", {}, {}, {"a", "b", "c"}, {"t1+t2", "t3+t2"}},
    {"two outputs", rule_id_t::post_agglomeration, "places a=1 p b c\nt1: a -> p\nt2: p -> b\nt3: p -> c", {}, {},
     {"a", "b", "c"}, {"t1+t2", "t1+t3"}},
    {"a visible input stays visible", rule_id_t::post_agglomeration, "places a=1 p b\nt1: a -> p\nt2: p -> b", {},
     {"t1"}, {"a", "b"}, {"t1+t2"}},
    {"output onto a visible place", rule_id_t::post_agglomeration, "places a=1 p b\nt1: a -> p\nt2: p -> b", {"b"},
     {}, {"a", "p", "b"}, {"t1", "t2"}},
    {"output read by a visible transition", rule_id_t::post_agglomeration,
     "places a=1 p b\nt1: a -> p\nt2: p -> b\nt3: b -> a", {}, {"t3"}, {"a", "p", "b"}, {"t1", "t2", "t3"}},
    {"visible output", rule_id_t::post_agglomeration, "places a=1 p b\nt1: a -> p\nt2: p -> b", {}, {"t2"},
     {"a", "p", "b"}, {"t1", "t2"}},
    {"output with a second input", rule_id_t::post_agglomeration, "places a=1 p b c=1\nt1: a -> p\nt2: p + c -> b",
     {}, {}, {"a", "p", "b", "c"}, {"t1", "t2"}},
    {"an initial token", rule_id_t::post_agglomeration, "places a=1 p=1 b\nt1: a -> p\nt2: p -> b", {}, {},
     {"a", "p", "b"}, {"t1", "t2"}},
    {"weights differ", rule_id_t::post_agglomeration, "places a=1 p b\nt1: a -> 2*p\nt2: p -> b", {}, {},
     {"a", "p", "b"}, {"t1", "t2"}},
    {"two inputs and two outputs", rule_id_t::post_agglomeration,
     "places a=1 p b c=1\nt1: a -> p\nt2: c -> p\nt3: p -> b\nt4: p -> c", {}, {}, {"a", "p", "b", "c"},
     {"t1", "t2", "t3", "t4"}},
    {"a self-loop on the place", rule_id_t::post_agglomeration, "places a=1 p b\nt1: a + p -> p\nt2: p -> b", {}, {},
     {"a", "p", "b"}, {"t1", "t2"}},

    {"fired late", rule_id_t::pre_agglomeration, "places a=1 p b c=1\nt1: a -> p\nt2: p + c -> b", {"b"}, {},
     {"a", "b", "c"}, {"t1+t2"}},
    {"fired late, two outputs", rule_id_t::pre_agglomeration,
     "places a=1 p b c=1\nt1: a -> 2*p\nt2: 2*p + c -> b\nt3: 2*p -> c", {}, {}, {"a", "b", "c"},
     {"t1+t2", "t1+t3"}},
    {"the filler takes from a visible place", rule_id_t::pre_agglomeration,
     "places a=1 p b c=1\nt1: a -> p\nt2: p + c -> b", {"a"}, {}, {"a", "p", "b", "c"}, {"t1", "t2"}},
    {"the filler's input read by a visible transition", rule_id_t::pre_agglomeration,
     "places a=1 p b c=1\nt1: a -> p\nt2: p + c -> b\nt3: a -> a", {}, {"t3"}, {"a", "p", "b", "c"},
     {"t1", "t2", "t3"}},
    {"the filler puts elsewhere too", rule_id_t::pre_agglomeration,
     "places a=1 p b c=1\nt1: a -> p + b\nt2: p + c -> b", {}, {}, {"a", "p", "b", "c"}, {"t1", "t2"}},
    {"two fillers", rule_id_t::pre_agglomeration, "places a=1 p b c=1\nt1: a -> p\nt3: b -> p\nt2: p + c -> b",
     {"b"}, {}, {"a", "p", "b", "c"}, {"t1", "t3", "t2"}},
    {"a visible filler", rule_id_t::pre_agglomeration, "places a=1 p b c=1\nt1: a -> p\nt2: p + c -> b", {},
     {"t1"}, {"a", "p", "b", "c"}, {"t1", "t2"}},
    {"a visible output", rule_id_t::pre_agglomeration, "places a=1 p b c=1\nt1: a -> p\nt2: p + c -> b", {},
     {"t2"}, {"a", "p", "b", "c"}, {"t1", "t2"}},
    {"outputs of another weight", rule_id_t::pre_agglomeration, "places a=1 p b c=1\nt1: a -> 2*p\nt2: p + c -> b",
     {}, {}, {"a", "p", "b", "c"}, {"t1", "t2"}},
};

// The index of the first place of that name. A name that is not found gives the number of places,
// one past the last index, and no failure is raised here.
unsigned place_named(const petri_net_t& net, const std::string& name)
{
    return static_cast<unsigned>(std::find(net.places.begin(), net.places.end(), name) - net.places.begin());
}

// The same lookup for transitions, by id, in the order of the net.
unsigned transition_named(const petri_net_t& net, const std::string& id)
{
    for (unsigned t = 0; t < net.transitions.size(); ++t)
        if (net.transitions[t].id == id)
            return t;
    // Not found: one past the last index, as in place_named.
    return static_cast<unsigned>(net.transitions.size());
}

// Runs each row with one rule alone, so that whatever is removed or kept is due to that rule. The
// expected names say what the result looks like; check_record says separately that the result
// still agrees with the original net.
TEST(ReduceRules, EachRuleFiresExactlyWhereItsConditionHolds)
{
    for (const rule_case_t& c : rule_cases) {
        // All rows share the assertions below, so the row's name has to be attached to each
        // failure.
        SCOPED_TRACE(c.name);
        const petri_net_t net = reduce_test::net_of_text(c.net);
        reduce_visible_t v;
        for (const std::string& p : c.visible_places)
            v.places.push_back(place_named(net, p));
        for (const std::string& t : c.visible_transitions)
            v.transitions.push_back(transition_named(net, t));
        reduce_options_t only;
        // The switches are indexed by rule_id_t. All are set to 0 and then one is raised; the
        // statistics of the others are compared with zero at the end of the row.
        only.rules.assign(rule_count, 0);
        only.rules[static_cast<unsigned>(c.rule)] = 1;
        const reduction_t r = reduce_net(net, v, only);
        // A refusal ends the whole test and not just this row, since the names compared below
        // would then say nothing about the rule.
        ASSERT_TRUE(r.applied);
        // Catches what names cannot: a merge could give the right ids and still need or change the
        // wrong number of tokens.
        EXPECT_EQ(reduce_check::check_record(net, r), "");
        EXPECT_EQ(r.net.places, c.kept_places);
        std::vector<std::string> ids;
        for (const petri_transition_t& t : r.net.transitions)
            ids.push_back(t.id);
        EXPECT_EQ(ids, c.kept_transitions);
        // Counting is enough here: in each row where the rule fires, at least one place or
        // transition disappears. Two inputs merged with one output, for instance, go from three
        // transitions to two and lose p as well.
        const bool changed = ids.size() != net.transitions.size() || r.net.places.size() != net.places.size();
        // Holds in both directions: a rule that changed the net must have counted it, and one that
        // left the net alone must not claim an application.
        EXPECT_EQ(r.stats[static_cast<unsigned>(c.rule)].applications > 0, changed);
        for (unsigned rule = 0; rule < rule_count; ++rule)
            if (rule != static_cast<unsigned>(c.rule)) {
                EXPECT_EQ(r.stats[rule].applications, 0u);
            }
    }
}

// A visible transition merged as the input of a sequence stays visible,
// and one found dead is never enabled.
TEST(ReduceRules, VisibleTransitionsAreTrackedThroughMergesAndDeath)
{
    const petri_net_t net = reduce_test::net_of_text("places a=1 p b d\nt1: a -> p\nt2: p -> b\nt3: d -> a");
    // The visible place is a and the visible transitions are t1 and t3, as indices into the
    // original net. t2 is left out on purpose, because a visible output would block the merge.
    const reduction_t r = reduce_net(net, {{0}, {0, 2}});
    // Must hold before transition_word[0] is read below.
    ASSERT_EQ(r.net.transitions.size(), 1u);
    // Whether t1 is enabled is now read off reduced transition 0, the merged one, whose word
    // starts with t1.
    EXPECT_EQ(r.enabled_as[0], 0);
    EXPECT_EQ(r.transition_word[0], (std::vector<unsigned>{0, 1}));
    // d starts empty and nothing puts a token on it, so t3 can never fire. As t3 is visible, this
    // is recorded as an answer and not as a transition nobody follows.
    EXPECT_EQ(r.enabled_as[2], never_enabled);
    EXPECT_TRUE(r.dead[2]);
    // t2 is invisible and only second in the word, so the merged transition says nothing about
    // when t2 alone is enabled.
    EXPECT_EQ(r.enabled_as[1], not_tracked);
    // Firing the one reduced transition stands for firing t1 and then t2 in the original net.
    EXPECT_EQ(carry_run(r, {0}), (std::vector<unsigned>{0, 1}));
    // The values come back paired with original place indices, and only for visible places: a,
    // index 0, holds 1.
    EXPECT_EQ(visible_values(r, {1, 0}), (std::vector<std::pair<unsigned, std::int64_t>>{{0, 1}}));
}

// The rules feed each other to a fixpoint: a sequence agglomerated leaves
// a place no one reads, which goes, which leaves a self-loop, which goes.
TEST(ReduceRules, TheFixpointRunsTheRulesUntilNoneFires)
{
    // Traced: t1+t2 is a -> a + s; s is then only written and goes, which leaves a -> a, and that
    // goes too. t4 is a self-loop from the start. Only t3 remains.
    const petri_net_t net =
        reduce_test::net_of_text("places a=1 p b s\nt1: a -> p\nt2: p -> a + s\nt3: a -> b\nt4: b -> b");
    // b has to be visible: once t4 is gone nothing reads it, and it would be removed as an unread
    // place.
    const reduction_t r = reduce_net(net, {{2}, {}});
    EXPECT_EQ(r.net.places, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(r.net.transitions.size(), 1u);
    EXPECT_EQ(r.net.transitions[0].id, "t3");
    EXPECT_EQ(reduce_check::check_record(net, r), "");
    EXPECT_GT(r.rounds, 1u);
}

// Ending early must cost only size, never correctness: the record is checked in both cases
// although work remains.
TEST(ReduceRules, TheStopAndTheWorkLimitEndTheFixpointWithACorrectRecord)
{
    const petri_net_t net =
        reduce_test::net_of_text("places a=1 p b=1 s d\nt1: a -> p\nt2: p -> a + s\nt3: d -> a\nt4: b -> b");
    // True from the first time it is asked, so no rule gets to change anything.
    reduce_options_t stop;
    stop.stop = [] { return true; };
    const reduction_t stopped = reduce_net(net, {{0}, {}}, stop);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.net.transitions.size(), net.transitions.size());
    EXPECT_EQ(reduce_check::check_record(net, stopped), "");
    reduce_options_t little;
    little.work_limit = 1;
    const reduction_t limited = reduce_net(net, {{0}, {}}, little);
    EXPECT_TRUE(limited.stopped);
    EXPECT_LT(limited.net.transitions.size(), net.transitions.size()); // one rule ran before the limit was seen
    // Of the four transitions, the rules in the table remove t3, because d stays empty, and t4, a
    // self-loop. t1 and t2 cannot merge because a is visible. A full run therefore leaves two, and
    // the limited one must lie strictly between two and four.
    EXPECT_GT(limited.net.transitions.size(), reduce_net(net, {{0}, {}}).net.transitions.size());
    EXPECT_EQ(reduce_check::check_record(net, limited), "");
}

// Three nets, each outside the supported form in one way. Each must be refused with a reason and
// come back usable, as a record that maps the net to itself.
TEST(ReduceRules, NetsTheRulesDoNotReadAreLeftAsTheyAre)
{
    petri_net_t at_least = reduce_test::net_of_text("places a=1 d\nt1: d -> a");
    // The initial count becomes a lower bound instead of an exact number.
    at_least.init[0].at_least = true;
    petri_net_t unnamed = reduce_test::net_of_text("places a=1 d\nt1: d -> a");
    // Drops the last initial entry, so that one place has no stated initial count.
    unnamed.init.pop_back();
    petri_net_t transfer = reduce_test::net_of_text("places a=1 d\nt1: d -> a");
    // The update of place 1 names place 0 as a source, so its effect depends on the marking and is
    // no fixed number.
    transfer.transitions[0].updates = {{0, 1, {0}, 0}};
    for (const petri_net_t* net : {&at_least, &unnamed, &transfer}) {
        const reduction_t r = reduce_net(*net, {});
        EXPECT_FALSE(r.applied);
        EXPECT_FALSE(r.refusal.empty());
        EXPECT_EQ(r.net.transitions.size(), 1u);
        // t1 stands for itself though it is not visible. Invisible transitions are left untracked
        // only when a reduction was applied.
        EXPECT_EQ(r.enabled_as, (std::vector<int>{0}));
        // A run carries over unchanged, so a caller need not treat a refused net apart.
        EXPECT_EQ(carry_run(r, {0}), (std::vector<unsigned>{0}));
    }
}

} // namespace

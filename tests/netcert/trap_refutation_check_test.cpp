// The independent check of refutations with traps, on hand-written
// certificates: one that holds, and each way one can fail (the net not
// linear, a set that is no trap, a trap without a token, weights that do
// not separate, sums that overflow).
#include "netcert/trap_refutation_check.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// p0 -> p1 -> p0 holding one token; t2 needs p0 and p1 and gives p0 back
// (p1 - 1, p0 read); p2 -> p3 -> p2 empty.
petri_net_t cycle_net()
{
    petri_net_t net;
    net.places = {"p0", "p1", "p2", "p3"};
    for (unsigned p = 0; p < 4; ++p)
        net.init.push_back({0, p, p == 0 ? 1u : 0u, false});
    auto move = [](unsigned from, unsigned to) {
        petri_transition_t t;
        t.guards = {{from, 1}};
        t.updates = {{0, from, {}, -1}, {0, to, {}, 1}};
        return t;
    };
    net.transitions = {move(0, 1), move(1, 0), move(2, 3), move(3, 2)};
    petri_transition_t way_out;
    way_out.guards = {{0, 1}, {1, 1}};
    way_out.updates = {{0, 1, {}, -1}};
    net.transitions.push_back(way_out);
    return net;
}

// The cycle empty: -p0 - p1 >= 0.
const std::vector<net_linear_constraint_t> cycle_empty = {{{{0, -1}, {1, -1}}, 0}};

const trap_refutation_certificate_t valid{{}, {1}, {{0, 1}}, {1}};

} // namespace

TEST(TrapRefutationCheck, AcceptsTheCycleTrapAndRefusesEveryFault)
{
    EXPECT_EQ(trap_refutation_error(cycle_net(), cycle_empty, valid), "");
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    struct row_t {
        const char* name;
        trap_refutation_certificate_t c;
        const char* error;
    } rows[] = {
        {"no trap", {{}, {1}, {}, {}}, "transition 4 raises the weighted sum"},
        {"the cycle's bound alone", {{{0, 1}, {1, 1}}, {1}, {}, {}},
         "the constraints' weighted bound does not exceed the initial marking's weight"},
        {"the empty place alone", {{}, {1}, {{1}}, {1}}, "a trap is not marked initially"},
        {"the marked place alone", {{}, {1}, {{0}}, {1}}, "transition 0 takes from a trap and puts nothing back"},
        {"the empty cycle", {{}, {0}, {{2, 3}}, {1}}, "a trap is not marked initially"},
        {"an empty trap", {{}, {1}, {{}}, {1}}, "an empty trap"},
        {"unsorted", {{}, {1}, {{1, 0}}, {1}}, "a trap's places are not distinct places of the net in ascending order"},
        {"out of range", {{}, {1}, {{0, 1, 4}}, {1}}, "a trap names no place (or a sum overflows)"},
        {"a negative trap weight", {{}, {1}, {{0, 1}}, {-1}}, "a trap weight is negative"},
        {"one weight missing", {{}, {1}, {{0, 1}}, {}}, "not one weight per trap"},
        {"no constraint weight", {{}, {}, {{0, 1}}, {1}}, "not one weight per constraint"},
        {"a place weight raised by a move", {{{1, 1}}, {1}, {{0, 1}}, {1}}, "transition 0 raises the weighted sum"},
        {"a negative place weight", {{{2, -1}}, {1}, {{0, 1}}, {1}}, "a place weight is negative or names no place"},
    };
    for (const row_t& r : rows)
        EXPECT_EQ(trap_refutation_error(cycle_net(), cycle_empty, r.c), r.error) << r.name;
    // Three products near 2^126 on one place pass 128 bits: refused, not wrapped.
    const std::vector<net_linear_constraint_t> huge(3, {{{0, big}}, 0});
    EXPECT_EQ(trap_refutation_error(cycle_net(), huge, {{}, {big, big, big}, {}, {}}),
              "a constraint names no place (or a sum overflows)");
}

TEST(TrapRefutationCheck, RefusesNetsWithoutAStateEquation)
{
    petri_net_t transfer = cycle_net();
    transfer.transitions[0].updates.push_back({0, 2, {3}, 0});
    petri_net_t open = cycle_net();
    open.init[3].at_least = true;
    petri_net_t unset = cycle_net();
    unset.init.pop_back();
    EXPECT_EQ(trap_refutation_error(transfer, cycle_empty, valid),
              "the net moves tokens between places (transfers): no state equation");
    EXPECT_EQ(trap_refutation_error(open, cycle_empty, valid), "the initial value of a place is not one exact number");
    EXPECT_EQ(trap_refutation_error(unset, cycle_empty, valid), "place 3 has no initial value");
}

// The state equation of a place/transition net, asked about linear
// constraints on markings: every reachable marking m is m0 + C x for some
// non-negative firing counts x (C: each transition's change of the
// marking), and m >= 0. A solver (COIN-OR CLP) proposes, exact integer
// checks decide:
//  - `refute` looks for weights proving that no m = m0 + C x >= 0 (x >= 0
//    rational) satisfies a conjunction of atoms `sum terms >= bound`: atom
//    weights z >= 0 and place weights u >= 0 such that y = u + A^T z has
//    y . C_t <= 0 for every transition t and z . b > y . m0. Along every
//    run y . m never grows, while every marking satisfying the atoms has
//    y . m >= (A^T z) . m >= z . b > y . m0.
//  - `bound` looks for place weights y >= 0 with y_p >= s on the bounded
//    places, y . C_t <= 0 for every t: then the places hold together at most
//    floor(y . m0 / s) tokens in every reachable marking.
// Both are over-approximations (firing order and enabledness are ignored),
// so what they prove holds for the net; what they do not prove is unknown.
// Only nets whose transitions have no origins (transfers) and whose
// initial marking is exact are linear in this sense (`applies`).
//
// Every solve is bounded by simplex iterations, never by the clock, and a
// stop predicate ends one early without an answer.
#pragma once

#include "petri/petri_net.h"
#include "relax/relax_lp.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

typedef std::vector<std::pair<unsigned, std::int64_t>> place_weights_t; // ascending by place

// sum of coefficient * m[place] >= bound.
struct linear_atom_t {
    place_weights_t terms; // ascending by place, no zero coefficient
    std::int64_t bound = 0;
};

struct equation_refutation_t {
    place_weights_t place_weights;         // u >= 0
    std::vector<std::int64_t> atom_weights; // z >= 0, one per atom
};

struct bound_certificate_t {
    place_weights_t weights; // y >= 0
    std::int64_t scale = 1;  // s: every bounded place weighs at least s
    std::uint64_t bound = 0; // floor(y . m0 / s)
};

// The incidence of the net: per transition its change of the marking.
struct petri_incidence_t {
    unsigned places = 0;
    std::vector<place_weights_t> change; // per transition, ascending by place, no zero entry
    std::vector<std::int64_t> m0;        // the initial marking
};

// False when the net has origins or an initial value "at least": the state
// equation then says nothing here.
bool linear_net(const petri_net_t& net);
// Requires linear_net(net).
petri_incidence_t incidence_of(const petri_net_t& net);

class petri_equation_t
{
public:
    explicit petri_equation_t(petri_incidence_t incidence, lp_stop_t stop = {});
    petri_equation_t(const petri_equation_t&) = delete;
    petri_equation_t& operator=(const petri_equation_t&) = delete;
    ~petri_equation_t();

    const petri_incidence_t& incidence() const { return inc_; }

    // A checked refutation of the conjunction, or nothing (not refuted, or
    // the work ran out).
    std::optional<equation_refutation_t> refute(const std::vector<linear_atom_t>& atoms, lp_work_t& work);
    // A checked bound on the tokens the places hold together, or nothing
    // (no finite bound from the equation, or the work ran out).
    std::optional<bound_certificate_t> bound(const std::vector<unsigned>& places, lp_work_t& work);

    std::uint64_t ctr_solves = 0;
    std::uint64_t ctr_iterations = 0;
    std::uint64_t ctr_rejected = 0; // proposals no exact check confirmed

private:
    petri_incidence_t inc_;
    lp_stop_t stop_;
    std::vector<int> row_of_;     // per place, its row in the base program, or -1 when no transition changes it
    std::vector<unsigned> place_of_;
    std::vector<unsigned> col_of_transition_; // per column, its transition
    std::vector<std::vector<std::pair<unsigned, std::int64_t>>> by_place_; // per place: (column, change)
};

// The exact checks, on the incidence alone.
bool refutation_holds(const petri_incidence_t& inc, const std::vector<linear_atom_t>& atoms,
                      const equation_refutation_t& r);
// The bound the certificate proves for `places`, or nothing when it does not hold.
std::optional<std::uint64_t> certified_bound(const petri_incidence_t& inc, const std::vector<unsigned>& places,
                                             const bound_certificate_t& c);

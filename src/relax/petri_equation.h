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
// initial marking is exact are linear in this sense (`linear_net`).
//
// `refute_with_traps` strengthens the equation with trap constraints
// (petri_traps.h): a trap marked in m0 stays marked, so `sum_Q m >= 1`
// holds on every reachable marking. Where the equation alone leaves the
// conjunction open, each round takes the solver's solution (or, as an
// option, one with as few tokens as the equation allows), finds minimal
// initially marked traps among the places it leaves empty (failing those,
// among the places with less than a token), adds the constraints of those
// it violates and solves again, until refuted, no trap is violated, or the
// work, the stop or the cap on traps ends it. Its certificate names the
// traps and weighs their constraints like atoms (trap_refutation_t).
// `bound_with_traps` lowers bounds the same way (trap_bound_t).
//
// Every solve is bounded by simplex iterations, never by the clock, and a
// stop predicate ends one early without an answer.
#pragma once

#include "relax/petri_incidence.h"
#include "relax/relax_lp.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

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

// Trap constraints `sum_Q m >= 1` and their weights: each trap ascending,
// initially marked, one weight w_Q >= 0 each.
struct trap_weights_t {
    std::vector<std::vector<unsigned>> traps;
    std::vector<std::int64_t> weights;
};

// A refutation with traps: y = u + A^T z + sum w_Q 1_Q has y . C_t <= 0 for
// every t and z . b + sum w_Q > y . m0.
struct trap_refutation_t {
    equation_refutation_t equation; // u and z
    trap_weights_t traps;
};

// A bound with traps: the bounded places weigh at least s, and every place
// at least 0, in y - sum w_Q 1_Q; y . C_t <= 0 for every t; the bound is
// floor((y . m0 - sum w_Q) / s).
struct trap_bound_t {
    bound_certificate_t bound; // y, s and the bound
    trap_weights_t traps;
};

class trap_finder_t;
struct trap_program_t;

// How refute_with_traps and bound_with_traps look for traps.
struct trap_options_t {
    unsigned traps_per_round = 4; // constraints added per solution, each on other initially marked places
    unsigned max_traps = 256;     // constraints in one program at most
    bool fewest_tokens = false;   // a second solve for a solution with few tokens (more empty places)
    std::uint64_t shrink_work = std::uint64_t(1) << 22; // arc visits per query spent making traps minimal
};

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
    // The same, strengthened with the constraints of initially marked traps
    // where the equation alone does not refute it; `work.limit` bounds the
    // simplex iterations of all its solves together.
    std::optional<trap_refutation_t> refute_with_traps(const std::vector<linear_atom_t>& atoms, lp_work_t& work,
                                                       const trap_options_t& options = {});
    // A checked bound on the tokens the places hold together, or nothing
    // (no finite bound from the equation, or the work ran out).
    std::optional<bound_certificate_t> bound(const std::vector<unsigned>& places, lp_work_t& work);
    // The same, lowered by the constraints of initially marked traps that
    // the optimal markings leave empty, round after round; `work.limit`
    // bounds all its solves together. The lowest bound checked.
    std::optional<trap_bound_t> bound_with_traps(const std::vector<unsigned>& places, lp_work_t& work,
                                                 const trap_options_t& options = {});

    std::uint64_t ctr_solves = 0;
    std::uint64_t ctr_iterations = 0;
    std::uint64_t ctr_rejected = 0; // proposals no exact check confirmed
    std::uint64_t ctr_trap_rounds = 0; // solves after adding trap constraints
    std::uint64_t ctr_traps = 0;       // trap constraints added

private:
    petri_incidence_t inc_;
    lp_stop_t stop_;
    std::vector<int> row_of_;     // per place, its row in the base program, or -1 when no transition changes it
    std::vector<unsigned> place_of_;
    std::vector<unsigned> col_of_transition_; // per column, its transition
    std::vector<std::vector<std::pair<unsigned, std::int64_t>>> by_place_; // per place: (column, change)
    std::unique_ptr<trap_finder_t> traps_; // built on the first refute_with_traps

    std::optional<trap_refutation_t> trap_certificate(const std::vector<double>& duals,
                                                          const std::vector<linear_atom_t>& atoms,
                                                          const std::vector<std::vector<unsigned>>& traps);
    std::optional<trap_bound_t> trap_bound(const trap_program_t& prog, const std::vector<unsigned>& places,
                                                  const std::vector<char>& bounded,
                                                  const std::vector<std::vector<unsigned>>& traps);
    std::vector<std::vector<unsigned>> violated_traps(const std::vector<double>& marking,
                                                      const trap_options_t& options, std::uint64_t& shrink_work);
};

// The exact checks, on the incidence alone.
bool refutation_holds(const petri_incidence_t& inc, const std::vector<linear_atom_t>& atoms,
                      const equation_refutation_t& r);
// The bound the certificate proves for `places`, or nothing when it does not hold.
std::optional<std::uint64_t> certified_bound(const petri_incidence_t& inc, const std::vector<unsigned>& places,
                                             const bound_certificate_t& c);
// The same with traps: each must be a trap of the incidence (petri_traps.h)
// marked in m0, one weight each.
bool refutation_holds(const petri_incidence_t& inc, const std::vector<linear_atom_t>& atoms,
                      const trap_refutation_t& r);
std::optional<std::uint64_t> certified_bound(const petri_incidence_t& inc, const std::vector<unsigned>& places,
                                             const trap_bound_t& c);

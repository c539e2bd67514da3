// The linear relaxation of a thread transition system and its query: can a
// state covering a target be reached in the relaxation?
//
// What a query proves. The net (relax_net.h) over-approximates the system:
// every run of the system is a firing sequence of its columns (a broadcast
// fires its shared move and its amount as often as it moved threads; the
// initial threads come from generators). A marking m the net reaches from
// the initial marking m0 satisfies the marking equation m = m0 + C x with a
// non-negative firing count x, and its columns can fire from m0 within the
// subnet of the support of x. The query answers "ruled out" only with a
// certificate that no firing sequence reaches a marking covering the
// target (relax_certificate.h), checked in exact integer arithmetic; so a
// target ruled out is not coverable in the system.
//
// How it looks for one:
//  1. the columns that can never fire (their inputs are never marked from
//     m0) are dropped once, for all queries;
//  2. the marking equation: a solver proposes separating weights when
//     m0 + C x >= target has no solution x >= 0;
//  3. with `refine`, the continuous-reachability refinement: the columns
//     outside the largest support of the marking equation's solutions (a
//     solver proposes weights that strictly decrease them, checked exactly)
//     are dropped, then the columns that can no longer fire from m0 in what
//     is left, and the marking equation is asked again, until nothing more
//     is dropped. It gives up when its work budget (simplex iterations) is
//     spent: it only adds to what the marking equation decides.
// Every solve is bounded by work, not time (relax_lp.h), so the answers are
// the same on every machine.
// Floating-point answers only propose: when no exact check confirms a
// proposal, the answer is "not ruled out", which proves nothing.
//
// Separating weights found for the marking equation over the columns of
// step 1 hold for every target; they are kept and tried first on later
// queries (a target above a ruled-out one is ruled out by the same weights).
#pragma once

#include "relax/relax_certificate.h"
#include "relax/relax_lp.h"
#include "relax/relax_net.h"

#include <cstdint>
#include <memory>
#include <vector>

struct relax_answer_t {
    bool ruled_out = false;
    relax_certificate_t certificate; // when ruled out
    const char* by = "";             // "kept invariant", "marking equation" or "refinement"
};

class relaxation_t
{
public:
    explicit relaxation_t(const relax_system_t& system);
    relaxation_t(const relaxation_t&) = delete;
    relaxation_t& operator=(const relaxation_t&) = delete;

    relax_answer_t query(const relax_target_t& target, bool refine);
    // Only the kept invariants, no solver: true when one rules the target out.
    bool query_kept(const relax_target_t& target);

    const relax_net_t& net() const { return net_; }

    // Asked after every simplex iteration: true ends the solve without an
    // answer (the run has ended).
    void set_stop(lp_stop_t stop) { stop_ = std::move(stop); }

    // Statistics.
    std::uint64_t ctr_queries = 0;
    std::uint64_t ctr_ruled_out = 0;
    std::uint64_t ctr_by_kept = 0;       // decided by a kept invariant, without the solver
    std::uint64_t ctr_solver_calls = 0;
    std::uint64_t ctr_rejected = 0;      // solver proposals no exact check confirmed
    std::uint64_t ctr_solver_iterations = 0; // simplex iterations of all solves

private:
    relax_answer_t by_kept(const relax_target_t& target);
    relax_answer_t by_marking_equation(const std::vector<std::int64_t>& demand, const std::vector<std::int64_t>& b);
    relax_answer_t by_refinement(const std::vector<std::int64_t>& demand, const std::vector<std::int64_t>& b);
    // The first candidate of `y` whose invariant stage applies to `r` and
    // rules the target out or, with `progress`, drops a column.
    bool apply_proposal(const std::vector<double>& y, const std::vector<std::int64_t>& demand, relax_replay_t& r,
                        std::vector<relax_stage_t>& stages, bool progress);

    relax_net_t net_;
    std::vector<std::int64_t> m0_;
    std::vector<relax_stage_t> base_stages_; // step 1
    relax_replay_t base_;                    // after step 1
    std::unique_ptr<cover_lp_t> lp_;         // over the columns of step 1, built on first use
    bool lp_solved_before_ = false;          // later solves of lp_ start from its last basis
    lp_stop_t stop_;
    // Weights valid for every target, the one that ruled a target out last
    // first; each with its weight of the initial marking.
    struct kept_invariant_t {
        std::vector<std::pair<unsigned, std::int64_t>> weights; // ascending by place
        __int128 initial = 0;
    };
    std::vector<kept_invariant_t> kept_;
};

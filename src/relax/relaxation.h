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
// So are the refinement's certificates: every stage but the invariants'
// comparisons with the initial marking holds whatever the target, so one
// rules out any target whose weights under its invariants compare as the
// target's did.
//
// The solver is asked about the net with its chains of pass-through shared
// states contracted (relax_chains.h), which for a translated net is as
// small as the net itself; a target inside a chain is asked of the whole
// net. Certificates are always over the whole net.
#pragma once

#include "relax/relax_certificate.h"
#include "relax/relax_chains.h"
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
    // `contract` false poses every program over the whole net (for
    // comparison; the answers are the same). `stop` is asked while the net
    // and its chains are built and between the building's steps, which
    // throw relax_stopped_t once it holds; it stays the stop of every
    // query, as with `set_stop`.
    explicit relaxation_t(relax_system_t system, bool contract = true, lp_stop_t stop = {});
    relaxation_t(const relaxation_t&) = delete;
    relaxation_t& operator=(const relaxation_t&) = delete;

    // With `certify` false, an answer "ruled out" may come without its
    // certificate (cheaper when only the answer is used), and kept
    // refinement certificates are tried before the solver. The query's
    // solves take at most `work_cap` solver work (ctr_solver_work) in all:
    // a solve that would pass it is not started, and the query answers
    // "not ruled out" (counted in ctr_cut_by_cap).
    relax_answer_t query(const relax_target_t& target, bool refine, bool certify = true,
                         std::uint64_t work_cap = unlimited_work);
    // Only the kept invariants and refinement certificates, no solver: true
    // when one rules the target out.
    bool query_kept(const relax_target_t& target);
    // The most solver work (ctr_solver_work) the marking equation's solve
    // of a query of `target` can take. A caller that budgets its queries
    // asks only those it fits, and caps the refinement by what is left.
    std::uint64_t marking_equation_work_bound(const relax_target_t& target);
    static constexpr std::uint64_t unlimited_work = ~std::uint64_t(0);

    const relax_net_t& net() const { return net_; }
    // The places and columns of the programs the solver is asked (chains contracted).
    const relax_net_t& solver_net() const { return contracted_.chains.reduced; }

    // Asked after every simplex iteration, between the refinement's rounds
    // and before each proposal is checked: true ends the query without an
    // answer (the run has ended).
    void set_stop(lp_stop_t stop) { stop_ = std::move(stop); }

    // Statistics.
    std::uint64_t ctr_queries = 0;
    std::uint64_t ctr_ruled_out = 0;
    std::uint64_t ctr_by_kept = 0;       // decided by a kept invariant, without the solver
    std::uint64_t ctr_refinements = 0;   // refinements run (the marking equation did not rule out)
    std::uint64_t ctr_refined_out = 0;   // of them, ruled out
    std::uint64_t ctr_by_kept_refinement = 0; // decided by a kept refinement certificate
    std::uint64_t ctr_solver_calls = 0;
    std::uint64_t ctr_rejected = 0;      // solver proposals no exact check confirmed
    std::uint64_t ctr_solver_iterations = 0; // simplex iterations of all solves
    // Solver work: each solve's simplex iterations plus a fixed share for
    // what every solve costs besides them (setting up and factorising the
    // basis, checking the proposal over the net), weighed by the size (rows
    // plus columns) of the marking equation's program of the query (a
    // refinement's programs are of about its size): what an iteration costs
    // grows with it. Counted the same on every run.
    std::uint64_t ctr_solver_work = 0;
    std::uint64_t ctr_cut_by_cap = 0; // queries a work cap ended without an answer

private:
    // The programs of one contraction: the marking equation over the
    // columns of step 1 is built on first use and later solves start from
    // its last basis.
    struct solver_t {
        relax_chains_t chains;
        std::unique_ptr<cover_lp_t> lp;
        bool solved_before = false;
        // The refinement's first support program, over the columns it was built for.
        std::unique_ptr<support_lp_t> support;
        std::vector<char> support_allowed;
    };
    solver_t& solver_for(const relax_target_t& target);

    bool stopped() const { return stop_ && stop_(); }
    static long program_size(const solver_t& solver);
    // The iterations a solve on a program of `size` may take within `limit`
    // and what is left of the query's work cap; 0 when it must not start.
    long capped(long limit, long size) const;
    // Counts a solve of `used` iterations on a program of `size`.
    void charge(long used, long size);
    relax_answer_t by_kept(const relax_target_t& target, bool certify);
    bool by_kept_refinement(const relax_target_t& target);
    void keep_refinement(const std::vector<relax_stage_t>& stages);
    // The weights on places outside the contracted chains.
    relax_weights_t outside_chains(const relax_weights_t& weights) const;
    relax_answer_t by_marking_equation(solver_t& solver, const std::vector<std::int64_t>& demand,
                                       const std::vector<std::int64_t>& b);
    relax_answer_t by_refinement(solver_t& solver, const std::vector<std::int64_t>& demand,
                                 const std::vector<std::int64_t>& b);
    std::optional<std::vector<double>> support_program(solver_t& solver, const std::vector<char>& allowed,
                                                       const std::vector<std::int64_t>& rb, lp_work_t& work);
    // The first candidate of `y` (over the places of `chains.reduced`),
    // extended to the whole net, whose invariant stage applies to `r` and
    // rules the target out or, with `progress`, drops a column.
    bool apply_proposal(const relax_chains_t& chains, const std::vector<double>& y,
                        const std::vector<std::int64_t>& demand, relax_replay_t& r, std::vector<relax_stage_t>& stages,
                        bool progress);

    relax_net_t net_;
    std::vector<std::int64_t> m0_;
    std::vector<relax_stage_t> base_stages_; // step 1
    relax_replay_t base_;                    // after step 1
    solver_t contracted_;                    // chains contracted
    std::unique_ptr<solver_t> whole_;        // for targets inside a chain, built when one comes
    lp_stop_t stop_;
    // Weights valid for every target, the one that ruled a target out last
    // first; each with its weight of the initial marking. Of weights found
    // over the contracted net only those outside the chains are kept (they
    // weigh any target outside them); the whole certificate is the
    // extension of `proposal`, the weights over the programs' net.
    struct kept_invariant_t {
        relax_weights_t weights; // ascending by place
        __int128 initial = 0;
        relax_weights_t proposal;
        bool whole = false; // found over the whole net: `weights` are all of them
    };
    std::vector<kept_invariant_t> kept_;
    // A refinement certificate kept for targets outside the chains: the
    // weights of its invariant stages outside the chains, each with its
    // weight of the initial marking (the last one's the target must exceed).
    struct kept_refinement_t {
        std::vector<std::pair<relax_weights_t, __int128>> invariants;
    };
    std::vector<kept_refinement_t> kept_refinements_;
    relax_weights_t last_proposal_; // the candidate apply_proposal took last
    std::uint64_t work_left_ = unlimited_work; // of the query under way
};

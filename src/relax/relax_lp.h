// The linear programs the relaxation asks a floating-point solver (COIN-OR
// CLP). Their answers are only proposals: whatever they suggest is turned
// into integer weights and checked exactly (relax_certificate.h) before it
// rules anything out.
//
// cover_lp_t is the marking equation with one artificial variable per place,
//   minimise sum a  subject to  C x + a >= b,  x, a >= 0,
// over the allowed columns, b = target - initial marking, with one row per
// place that an allowed column changes (on any other place a positive demand
// is separated by that place's weight alone). It is always
// feasible; a positive optimum means the marking equation has no solution,
// and the optimal row duals y then satisfy y >= 0, y C <= 0, y b > 0: the
// weights of an invariant that separates the target. Built once; a query
// only changes the row bounds and re-solves from the last basis (dual
// simplex), so successive queries are cheap.
//
// Every solve is bounded by work, never by the clock, so that its answer
// does not depend on the machine's speed or load: at most a given number of
// simplex iterations (a solve cut short gives no answer), and a stop
// predicate, asked after every iteration, ends it early without an answer
// when the run itself has ended.
//
// support_weights solves, for the refinement,
//   maximise sum u  subject to  y C_c + u_c <= 0 (allowed c),  y b >= 0,
//                               y >= 0,  0 <= u <= 1,
// whose optimal y makes strictly decreasing every allowed column that no
// solution of the marking equation uses (the columns outside its largest
// support).
#pragma once

#include "relax/relax_net.h"
#include "relax/relax_stop.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ClpSimplex;


// The work of a solve: the iterations it may take, and after it, the ones
// it took.
struct lp_work_t {
    long limit = 0;
    long used = 0;
};

class cover_lp_t
{
public:
    cover_lp_t(const relax_net_t& net, const std::vector<char>& allowed, lp_stop_t stop);
    ~cover_lp_t();
    cover_lp_t(const cover_lp_t&) = delete;
    cover_lp_t& operator=(const cover_lp_t&) = delete;

    // The proposed separating weights (one per place) when the marking
    // equation looks infeasible for `b`; nothing when it looks feasible or
    // the solver gave no answer within `work.limit` iterations.
    std::optional<std::vector<double>> separate(const std::vector<std::int64_t>& b, lp_work_t& work);

    // Rows plus columns: the size that work budgets scale with.
    long size() const;

private:
    std::unique_ptr<ClpSimplex> model_;
    std::vector<int> row_of_;        // per place, its row, or -1 when no allowed column changes it
    std::vector<unsigned> place_of_; // per row, its place
    std::vector<std::int64_t> rhs_;  // the row bounds in force
    bool solved_ = false;           // the model holds an optimal basis
};

// The support program of support_weights over fixed allowed columns, built
// once: a query only rewrites the row y b >= 0 for its b and re-solves from
// the last basis, so that the refinement's first round, which every state
// starts from the same allowed columns, costs a few pivots instead of a
// solve from scratch.
class support_lp_t
{
public:
    support_lp_t(const relax_net_t& net, const std::vector<char>& allowed, lp_stop_t stop);
    ~support_lp_t();
    support_lp_t(const support_lp_t&) = delete;
    support_lp_t& operator=(const support_lp_t&) = delete;

    // As support_weights, for a b that it covers.
    std::optional<std::vector<double>> weights(const std::vector<std::int64_t>& b, lp_work_t& work);
    // False when b demands a token on a place no allowed column changes:
    // such a b needs a program of its own (support_weights).
    bool covers(const std::vector<std::int64_t>& b) const;

private:
    std::unique_ptr<ClpSimplex> model_;
    std::vector<int> col_of_;        // per place, its weight's column, or -1 when no allowed column changes it
    std::vector<unsigned> place_of_; // per weight column, its place
    std::vector<std::int64_t> row_b_; // the coefficients of the last row in force
    int last_row_ = 0;
};

// The proposed weights, or nothing when the solver gave no answer within
// `work.limit` iterations.
std::optional<std::vector<double>> support_weights(const relax_net_t& net, const std::vector<char>& allowed,
                                                   const std::vector<std::int64_t>& b, lp_work_t& work,
                                                   const lp_stop_t& stop);

// The linear programs of the state equation (petri_equation.h), collected
// entry by entry and loaded into COIN-OR CLP, and their solve within a work
// budget: at most `work.limit` simplex iterations, and a stop predicate
// asked after every iteration.
//
// Invariant: a program's rows are, in order, one per place some transition
// changes (C_p x >= -m0_p, in ascending place order), then the rows the
// caller adds; its first columns are the transitions that change the
// marking, in ascending order, then the caller's artificial columns.
#pragma once

#include "relax/petri_incidence.h"
#include "relax/relax_lp.h"
#include "relax/relax_stop.h"

#include <cstdint>
#include <vector>

class ClpSimplex;

// Per place: (column, change) of every transition column that changes it.
typedef std::vector<std::vector<std::pair<unsigned, std::int64_t>>> columns_by_place_t;

struct equation_program_t {
    std::vector<int> r, c;
    std::vector<double> v;
    std::vector<double> row_lb, row_ub, col_lb, col_ub, cost;

    int add_row(double lb, double ub);
    int add_col(double lb, double ub, double objective);
    void add(int row, int col, double value);
    void load(ClpSimplex& m) const;
};

// The base program: a column per transition that changes the marking
// (with the given costs, or none), a row C_p x >= -m0_p per place in
// `place_of`.
void load_place_rows(equation_program_t& prog, const std::vector<unsigned>& place_of,
                     const columns_by_place_t& by_place, const std::vector<std::int64_t>& m0, std::size_t columns,
                     const std::vector<double>& cost);

// The row of `sum terms . m >= bound` over the transition columns:
// sum_t (sum_p a_p C_pt) x_t >= bound - a . m0, as sparse (column, value)
// entries, and its right-hand side.
struct atom_row_t {
    std::vector<std::pair<int, double>> entries;
    double rhs = 0;
};
atom_row_t atom_row(const place_weights_t& terms, std::int64_t bound, const columns_by_place_t& by_place,
                    const std::vector<std::int64_t>& m0, std::size_t columns);

// Primal simplex within the budget; `work.used` is set to the iterations taken.
void run_solver(ClpSimplex& m, const lp_stop_t& stop, lp_work_t& work);

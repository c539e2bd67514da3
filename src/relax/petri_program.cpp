/*
 * Collects a linear program as (row, column, value) triplets, hands it to CLP and runs primal
 * simplex on it within a budget. `load_place_rows` lays down the transition columns and the
 * nonnegativity of each listed place; `atom_row` rewrites a constraint on the marking as one on
 * those same columns by substituting m = m0 + C x. `run_solver` then reports through the model's
 * status whether the solve finished, so callers read a solution only after checking it.
 */
#include "relax/petri_program.h"

#include <ClpEventHandler.hpp>
#include <ClpSimplex.hpp>
#include <CoinPackedMatrix.hpp>

#include <algorithm>
#include <limits>

namespace {

// CLP takes a bound of this size as no bound.
const double unbounded_value = std::numeric_limits<double>::max();

// Ends a solve after the iteration at which the stop predicate holds.
class equation_stop_handler : public ClpEventHandler
{
public:
    explicit equation_stop_handler(lp_stop_t stop) : stop_(std::move(stop)) {}
    // To CLP, -1 means carry on and 0 means end the solve, which leaves a status other than 0
    // (optimal).
    int event(Event e) override { return e == endOfIteration && stop_() ? 0 : -1; }
    ClpEventHandler* clone() const override { return new equation_stop_handler(*this); }

private:
    lp_stop_t stop_;
};

} // namespace

int equation_program_t::add_row(double lb, double ub)
{
    row_lb.push_back(lb);
    row_ub.push_back(ub);
    return static_cast<int>(row_lb.size()) - 1;
}

int equation_program_t::add_col(double lb, double ub, double objective)
{
    col_lb.push_back(lb);
    col_ub.push_back(ub);
    cost.push_back(objective);
    return static_cast<int>(col_lb.size()) - 1;
}

void equation_program_t::add(int row, int col, double value)
{
    r.push_back(row);
    c.push_back(col);
    v.push_back(value);
}

void equation_program_t::load(ClpSimplex& m) const
{
    CoinPackedMatrix matrix(true, r.data(), c.data(), v.data(), static_cast<CoinBigIndex>(v.size()));
    // The triplets alone fix the size by their largest indices, so a trailing row or column
    // without entries would be lost.
    matrix.setDimensions(static_cast<int>(row_lb.size()), static_cast<int>(col_lb.size()));
    m.loadProblem(matrix, col_lb.data(), col_ub.data(), cost.data(), row_lb.data(), row_ub.data());
}

void load_place_rows(equation_program_t& prog, const std::vector<unsigned>& place_of,
                     const columns_by_place_t& by_place, const std::vector<std::int64_t>& m0, std::size_t columns,
                     const std::vector<double>& cost)
{
    for (std::size_t c = 0; c < columns; ++c)
        prog.add_col(0, unbounded_value, cost.empty() ? 0 : cost[c]);
    for (const unsigned p : place_of) {
        // m0 + C x >= 0 with m0 moved to the right: a place starting with 2 tokens gives a row
        // with lower bound -2.
        const int row = prog.add_row(-static_cast<double>(m0[p]), unbounded_value);
        for (const auto& [col, d] : by_place[p])
            prog.add(row, static_cast<int>(col), static_cast<double>(d));
    }
}

atom_row_t atom_row(const place_weights_t& terms, std::int64_t bound, const columns_by_place_t& by_place,
                    const std::vector<std::int64_t>& m0, std::size_t columns)
{
    // Sums run in 128 bits, so products of two 64-bit values do not overflow; rounding to double
    // happens once, at the end.
    std::vector<__int128> coef(columns, 0);
    std::vector<unsigned> touched;
    __int128 rhs = bound;
    for (const auto& [p, a] : terms) {
        rhs -= static_cast<__int128>(a) * m0[p];
        for (const auto& [col, d] : by_place[p]) {
            if (coef[col] == 0)
                touched.push_back(col);
            coef[col] += static_cast<__int128>(a) * d;
        }
    }
    atom_row_t row;
    row.rhs = static_cast<double>(rhs);
    // A coefficient that goes 0, 2, 0, 3 lists its column twice, hence the deduplication; one that
    // ends at 0 gets no entry.
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (const unsigned col : touched)
        if (coef[col] != 0)
            row.entries.emplace_back(static_cast<int>(col), static_cast<double>(coef[col]));
    return row;
}

void run_solver(ClpSimplex& m, const lp_stop_t& stop, lp_work_t& work)
{
    m.setLogLevel(0);
    m.messageHandler()->setLogLevel(0);
    // A solve begins with a factorization, which on a large net takes
    // seconds before the first iteration asks the stop.
    if (stop && stop()) {
        work.used = 0;
        // Status 3 is CLP's "stopped on a limit", so callers see an unfinished solve.
        m.setProblemStatus(3);
        return;
    }
    if (stop) {
        // CLP keeps a clone of the handler, so this local may go out of scope before `primal`
        // runs.
        const equation_stop_handler h(stop);
        m.passInEventHandler(&h);
    }
    m.setMaximumIterations(static_cast<int>(std::clamp<long>(work.limit, 0, std::numeric_limits<int>::max())));
    m.primal();
    work.used = m.numberIterations();
}

#include "relax/relax_lp.h"

#include <ClpSimplex.hpp>
#include <CoinPackedMatrix.hpp>

#include <cmath>
#include <limits>

namespace {

const double infinity = std::numeric_limits<double>::max();

void quiet(ClpSimplex& m)
{
    m.setLogLevel(0);
    m.messageHandler()->setLogLevel(0);
}

// A sparse matrix collected entry by entry.
struct triplets_t {
    unsigned rows = 0, cols = 0;
    std::vector<int> r, c;
    std::vector<double> v;
    void add(unsigned row, unsigned col, double value)
    {
        r.push_back(static_cast<int>(row));
        c.push_back(static_cast<int>(col));
        v.push_back(value);
    }
    CoinPackedMatrix matrix() const
    {
        CoinPackedMatrix m(true, r.data(), c.data(), v.data(), static_cast<CoinBigIndex>(v.size()));
        m.setDimensions(static_cast<int>(rows), static_cast<int>(cols));
        return m;
    }
};

// A row-bound value from an exact demand.
double bound(std::int64_t v) { return static_cast<double>(v); }

} // namespace

cover_lp_t::cover_lp_t(const relax_net_t& net, const std::vector<char>& allowed) : model_(new ClpSimplex)
{
    triplets_t t;
    std::vector<double> cost;
    for (unsigned c = 0; c < net.columns.size(); ++c) {
        if (!allowed[c] || net.columns[c].effect.empty())
            continue;
        for (const relax_entry_t& e : net.columns[c].effect)
            t.add(e.place, t.cols, e.coef);
        ++t.cols;
        cost.push_back(0);
    }
    for (unsigned p = 0; p < net.places; ++p) {
        t.add(p, t.cols++, 1);
        cost.push_back(1);
    }
    t.rows = net.places;
    rhs_.assign(net.places, 0);
    const std::vector<double> col_lb(t.cols, 0), col_ub(t.cols, infinity);
    const std::vector<double> row_lb(net.places, 0), row_ub(net.places, infinity);
    quiet(*model_);
    model_->loadProblem(t.matrix(), col_lb.data(), col_ub.data(), cost.data(), row_lb.data(), row_ub.data());
}

cover_lp_t::~cover_lp_t() = default;

std::optional<std::vector<double>> cover_lp_t::separate(const std::vector<std::int64_t>& b, double seconds)
{
    model_->setMaximumSeconds(seconds);
    for (std::size_t p = 0; p < b.size(); ++p)
        if (b[p] != rhs_[p]) {
            model_->setRowLower(static_cast<int>(p), bound(b[p]));
            rhs_[p] = b[p];
        }
    // The first solve starts from no basis, where the primal simplex does
    // better; later ones change only the row bounds and re-use the basis.
    if (solved_)
        model_->dual();
    else
        model_->primal();
    solved_ = model_->status() == 0;
    if (model_->status() != 0)
        return std::nullopt;
    if (model_->objectiveValue() < 1e-7)
        return std::nullopt;
    const double* duals = model_->dualRowSolution();
    return std::vector<double>(duals, duals + b.size());
}

std::optional<std::vector<double>> support_weights(const relax_net_t& net, const std::vector<char>& allowed,
                                                   const std::vector<std::int64_t>& b, double seconds)
{
    // Columns: y (one per place), then u (one per allowed column). Rows: one
    // per allowed column, then y b >= 0.
    triplets_t t;
    t.cols = net.places;
    for (unsigned c = 0; c < net.columns.size(); ++c) {
        if (!allowed[c] || net.columns[c].effect.empty())
            continue;
        for (const relax_entry_t& e : net.columns[c].effect)
            t.add(t.rows, e.place, e.coef);
        t.add(t.rows++, t.cols++, 1);
    }
    for (unsigned p = 0; p < net.places; ++p)
        if (b[p] != 0)
            t.add(t.rows, p, bound(b[p]));
    ++t.rows;
    std::vector<double> row_lb(t.rows, -infinity), row_ub(t.rows, 0);
    row_lb.back() = 0;
    row_ub.back() = infinity;
    const unsigned n = t.cols;
    std::vector<double> col_lb(n, 0), col_ub(n, infinity), cost(n, 0);
    for (unsigned j = net.places; j < n; ++j) {
        col_ub[j] = 1;
        cost[j] = -1; // minimise -sum u
    }
    ClpSimplex model;
    quiet(model);
    model.setMaximumSeconds(seconds);
    model.loadProblem(t.matrix(), col_lb.data(), col_ub.data(), cost.data(), row_lb.data(), row_ub.data());
    model.primal();
    if (model.status() != 0)
        return std::nullopt;
    const double* y = model.primalColumnSolution();
    return std::vector<double>(y, y + net.places);
}

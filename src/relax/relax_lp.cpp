#include "relax/relax_lp.h"

#include <ClpEventHandler.hpp>
#include <ClpSimplex.hpp>
#include <CoinPackedMatrix.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const double infinity = std::numeric_limits<double>::max();

void quiet(ClpSimplex& m)
{
    m.setLogLevel(0);
    m.messageHandler()->setLogLevel(0);
}

// Ends a solve after the iteration at which the stop predicate holds.
class stop_handler : public ClpEventHandler
{
public:
    explicit stop_handler(lp_stop_t stop) : stop_(std::move(stop)) {}
    int event(Event e) override { return e == endOfIteration && stop_() ? 0 : -1; }
    ClpEventHandler* clone() const override { return new stop_handler(*this); }

private:
    lp_stop_t stop_;
};

void install_stop(ClpSimplex& m, const lp_stop_t& stop)
{
    if (stop) {
        const stop_handler h(stop);
        m.passInEventHandler(&h);
    }
}

int iteration_cap(long limit)
{
    return static_cast<int>(std::clamp<long>(limit, 0, std::numeric_limits<int>::max()));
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

// The places some allowed column changes. Only they take part in the
// programs: every other place keeps its initial marking whatever fires.
std::vector<char> touched_places(const relax_net_t& net, const std::vector<char>& allowed)
{
    std::vector<char> touched(net.places, 0);
    for (unsigned c = 0; c < net.columns.size(); ++c)
        if (allowed[c])
            for (const relax_entry_t& e : net.columns[c].effect)
                touched[e.place] = 1;
    return touched;
}

} // namespace

cover_lp_t::cover_lp_t(const relax_net_t& net, const std::vector<char>& allowed, lp_stop_t stop)
    : model_(new ClpSimplex)
{
    const std::vector<char> touched = touched_places(net, allowed);
    row_of_.assign(net.places, -1);
    for (unsigned p = 0; p < net.places; ++p)
        if (touched[p]) {
            row_of_[p] = static_cast<int>(place_of_.size());
            place_of_.push_back(p);
        }
    triplets_t t;
    std::vector<double> cost;
    for (unsigned c = 0; c < net.columns.size(); ++c) {
        if (!allowed[c] || net.columns[c].effect.empty())
            continue;
        for (const relax_entry_t& e : net.columns[c].effect)
            t.add(static_cast<unsigned>(row_of_[e.place]), t.cols, e.coef);
        ++t.cols;
        cost.push_back(0);
    }
    for (unsigned r = 0; r < place_of_.size(); ++r) {
        t.add(r, t.cols++, 1);
        cost.push_back(1);
    }
    t.rows = static_cast<unsigned>(place_of_.size());
    rhs_.assign(t.rows, 0);
    const std::vector<double> col_lb(t.cols, 0), col_ub(t.cols, infinity);
    const std::vector<double> row_lb(t.rows, 0), row_ub(t.rows, infinity);
    quiet(*model_);
    install_stop(*model_, stop);
    model_->loadProblem(t.matrix(), col_lb.data(), col_ub.data(), cost.data(), row_lb.data(), row_ub.data());
}

long cover_lp_t::size() const
{
    return static_cast<long>(model_->numberRows()) + model_->numberColumns();
}

cover_lp_t::~cover_lp_t() = default;

std::optional<std::vector<double>> cover_lp_t::separate(const std::vector<std::int64_t>& b, lp_work_t& work)
{
    work.used = 0;
    // A demand on a place no column changes is separated by that place's
    // own weight alone.
    for (std::size_t p = 0; p < b.size(); ++p)
        if (row_of_[p] < 0 && b[p] > 0) {
            std::vector<double> y(b.size(), 0);
            y[p] = 1;
            return y;
        }
    model_->setMaximumIterations(iteration_cap(work.limit));
    for (std::size_t r = 0; r < place_of_.size(); ++r) {
        const std::int64_t v = b[place_of_[r]];
        if (v != rhs_[r]) {
            model_->setRowLower(static_cast<int>(r), bound(v));
            rhs_[r] = v;
        }
    }
    // The first solve starts from no basis, where the primal simplex does
    // better; later ones change only the row bounds and re-use the basis.
    if (solved_)
        model_->dual();
    else
        model_->primal();
    work.used = model_->numberIterations();
    solved_ = model_->status() == 0;
    if (model_->status() != 0)
        return std::nullopt;
    if (model_->objectiveValue() < 1e-7)
        return std::nullopt;
    const double* duals = model_->dualRowSolution();
    std::vector<double> y(b.size(), 0);
    for (std::size_t r = 0; r < place_of_.size(); ++r)
        y[place_of_[r]] = duals[r];
    return y;
}

std::optional<std::vector<double>> support_weights(const relax_net_t& net, const std::vector<char>& allowed,
                                                   const std::vector<std::int64_t>& b, lp_work_t& work,
                                                   const lp_stop_t& stop)
{
    work.used = 0;
    // Columns: y (one per place that a column changes or the target asks
    // for; the weight of any other place only lowers y b), then u (one per
    // allowed column). Rows: one per allowed column, then y b >= 0.
    const std::vector<char> touched = touched_places(net, allowed);
    std::vector<int> col_of(net.places, -1);
    std::vector<unsigned> place_of;
    for (unsigned p = 0; p < net.places; ++p)
        if (touched[p] || b[p] > 0) {
            col_of[p] = static_cast<int>(place_of.size());
            place_of.push_back(p);
        }
    triplets_t t;
    t.cols = static_cast<unsigned>(place_of.size());
    for (unsigned c = 0; c < net.columns.size(); ++c) {
        if (!allowed[c] || net.columns[c].effect.empty())
            continue;
        for (const relax_entry_t& e : net.columns[c].effect)
            t.add(t.rows, static_cast<unsigned>(col_of[e.place]), e.coef);
        t.add(t.rows++, t.cols++, 1);
    }
    for (unsigned j = 0; j < place_of.size(); ++j)
        if (b[place_of[j]] != 0)
            t.add(t.rows, j, bound(b[place_of[j]]));
    ++t.rows;
    std::vector<double> row_lb(t.rows, -infinity), row_ub(t.rows, 0);
    row_lb.back() = 0;
    row_ub.back() = infinity;
    const unsigned n = t.cols;
    const unsigned weights = static_cast<unsigned>(place_of.size());
    std::vector<double> col_lb(n, 0), col_ub(n, infinity), cost(n, 0);
    for (unsigned j = weights; j < n; ++j) {
        col_ub[j] = 1;
        cost[j] = -1; // minimise -sum u
    }
    ClpSimplex model;
    quiet(model);
    install_stop(model, stop);
    model.setMaximumIterations(iteration_cap(work.limit));
    model.loadProblem(t.matrix(), col_lb.data(), col_ub.data(), cost.data(), row_lb.data(), row_ub.data());
    model.primal();
    work.used = model.numberIterations();
    if (model.status() != 0)
        return std::nullopt;
    const double* y = model.primalColumnSolution();
    std::vector<double> weights_by_place(net.places, 0);
    for (unsigned j = 0; j < weights; ++j)
        weights_by_place[place_of[j]] = y[j];
    return weights_by_place;
}

support_lp_t::support_lp_t(const relax_net_t& net, const std::vector<char>& allowed, lp_stop_t stop)
    : model_(new ClpSimplex)
{
    const std::vector<char> touched = touched_places(net, allowed);
    col_of_.assign(net.places, -1);
    for (unsigned p = 0; p < net.places; ++p)
        if (touched[p]) {
            col_of_[p] = static_cast<int>(place_of_.size());
            place_of_.push_back(p);
        }
    triplets_t t;
    t.cols = static_cast<unsigned>(place_of_.size());
    for (unsigned c = 0; c < net.columns.size(); ++c) {
        if (!allowed[c] || net.columns[c].effect.empty())
            continue;
        for (const relax_entry_t& e : net.columns[c].effect)
            t.add(t.rows, static_cast<unsigned>(col_of_[e.place]), e.coef);
        t.add(t.rows++, t.cols++, 1);
    }
    last_row_ = static_cast<int>(t.rows++);
    row_b_.assign(place_of_.size(), 0);
    std::vector<double> row_lb(t.rows, -infinity), row_ub(t.rows, 0);
    row_lb.back() = 0;
    row_ub.back() = infinity;
    const unsigned weights = static_cast<unsigned>(place_of_.size());
    std::vector<double> col_lb(t.cols, 0), col_ub(t.cols, infinity), cost(t.cols, 0);
    for (unsigned j = weights; j < t.cols; ++j) {
        col_ub[j] = 1;
        cost[j] = -1; // minimise -sum u
    }
    quiet(*model_);
    install_stop(*model_, stop);
    model_->loadProblem(t.matrix(), col_lb.data(), col_ub.data(), cost.data(), row_lb.data(), row_ub.data());
}

support_lp_t::~support_lp_t() = default;

bool support_lp_t::covers(const std::vector<std::int64_t>& b) const
{
    for (std::size_t p = 0; p < b.size(); ++p)
        if (col_of_[p] < 0 && b[p] > 0)
            return false;
    return true;
}

std::optional<std::vector<double>> support_lp_t::weights(const std::vector<std::int64_t>& b, lp_work_t& work)
{
    work.used = 0;
    if (!covers(b))
        return std::nullopt;
    for (std::size_t j = 0; j < place_of_.size(); ++j) {
        const std::int64_t v = b[place_of_[j]];
        if (v != row_b_[j]) {
            model_->modifyCoefficient(last_row_, static_cast<int>(j), bound(v));
            row_b_[j] = v;
        }
    }
    model_->setMaximumIterations(iteration_cap(work.limit));
    model_->primal();
    work.used = model_->numberIterations();
    if (model_->status() != 0)
        return std::nullopt;
    const double* y = model_->primalColumnSolution();
    std::vector<double> weights_by_place(b.size(), 0);
    for (std::size_t j = 0; j < place_of_.size(); ++j)
        weights_by_place[place_of_[j]] = y[j];
    return weights_by_place;
}

#include "relax/relax_lp.h"

#include <ClpEventHandler.hpp>
#include <ClpSimplex.hpp>
#include <CoinPackedMatrix.hpp>

#include <algorithm>
#include <cassert>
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
            for (const relax_entry_t& e : net.effect(c))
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
        if (!allowed[c] || net.effect(c).empty())
            continue;
        for (const relax_entry_t& e : net.effect(c))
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

namespace {

// The weight columns of a support program: one per place that `keep`
// selects, numbered in place order.
struct weight_columns_t {
    std::vector<int> col_of;        // per place, its column, or -1
    std::vector<unsigned> place_of; // per weight column, its place
};

template <class Keep> weight_columns_t weight_columns(unsigned places, Keep keep)
{
    weight_columns_t w;
    w.col_of.assign(places, -1);
    for (unsigned p = 0; p < places; ++p)
        if (keep(p)) {
            w.col_of[p] = static_cast<int>(w.place_of.size());
            w.place_of.push_back(p);
        }
    return w;
}

// Loads the support program into m. Columns: the weights y of `w`, then u
// (one per allowed column). Rows: one per allowed column, then y b >= 0,
// whose coefficients are b's (none without b). Returns that last row.
int load_support_program(ClpSimplex& m, const relax_net_t& net, const std::vector<char>& allowed,
                         const weight_columns_t& w, const std::vector<std::int64_t>* b)
{
    triplets_t t;
    t.cols = static_cast<unsigned>(w.place_of.size());
    for (unsigned c = 0; c < net.columns.size(); ++c) {
        if (!allowed[c] || net.effect(c).empty())
            continue;
        for (const relax_entry_t& e : net.effect(c))
            t.add(t.rows, static_cast<unsigned>(w.col_of[e.place]), e.coef);
        t.add(t.rows++, t.cols++, 1);
    }
    if (b)
        for (unsigned j = 0; j < w.place_of.size(); ++j)
            if ((*b)[w.place_of[j]] != 0)
                t.add(t.rows, j, bound((*b)[w.place_of[j]]));
    const int last_row = static_cast<int>(t.rows++);
    std::vector<double> row_lb(t.rows, -infinity), row_ub(t.rows, 0);
    row_lb.back() = 0;
    row_ub.back() = infinity;
    std::vector<double> col_lb(t.cols, 0), col_ub(t.cols, infinity), cost(t.cols, 0);
    for (unsigned j = static_cast<unsigned>(w.place_of.size()); j < t.cols; ++j) {
        col_ub[j] = 1;
        cost[j] = -1; // minimise -sum u
    }
    m.loadProblem(t.matrix(), col_lb.data(), col_ub.data(), cost.data(), row_lb.data(), row_ub.data());
    return last_row;
}

// The optimal weights of a solved support program, one per place of `places`.
std::vector<double> weights_by_place(const ClpSimplex& m, const std::vector<unsigned>& place_of, std::size_t places)
{
    const double* y = m.getColSolution();
    std::vector<double> weights(places, 0);
    for (std::size_t j = 0; j < place_of.size(); ++j)
        weights[place_of[j]] = y[j];
    return weights;
}

} // namespace

std::optional<std::vector<double>> support_weights(const relax_net_t& net, const std::vector<char>& allowed,
                                                   const std::vector<std::int64_t>& b, lp_work_t& work,
                                                   const lp_stop_t& stop)
{
    work.used = 0;
    // A weight for every place that a column changes or the target asks
    // for; the weight of any other place only lowers y b.
    const std::vector<char> touched = touched_places(net, allowed);
    const weight_columns_t w = weight_columns(net.places, [&](unsigned p) { return touched[p] || b[p] > 0; });
    ClpSimplex model;
    quiet(model);
    install_stop(model, stop);
    model.setMaximumIterations(iteration_cap(work.limit));
    load_support_program(model, net, allowed, w, &b);
    model.primal();
    work.used = model.numberIterations();
    if (model.status() != 0)
        return std::nullopt;
    return weights_by_place(model, w.place_of, net.places);
}

support_lp_t::support_lp_t(const relax_net_t& net, const std::vector<char>& allowed, lp_stop_t stop)
    : model_(new ClpSimplex)
{
    const std::vector<char> touched = touched_places(net, allowed);
    weight_columns_t w = weight_columns(net.places, [&](unsigned p) { return touched[p] != 0; });
    quiet(*model_);
    install_stop(*model_, stop);
    last_row_ = load_support_program(*model_, net, allowed, w, nullptr);
    col_of_ = std::move(w.col_of);
    place_of_ = std::move(w.place_of);
    row_b_.assign(place_of_.size(), 0);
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
    assert(covers(b) && "a demand on a place no allowed column changes needs a program of its own");
    work.used = 0;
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
    return weights_by_place(*model_, place_of_, b.size());
}

#include "relax/petri_equation.h"

#include "relax/relax_rational.h"

#include <ClpEventHandler.hpp>
#include <ClpSimplex.hpp>
#include <CoinPackedMatrix.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const double unbounded_value = std::numeric_limits<double>::max();

// Ends a solve after the iteration at which the stop predicate holds.
class equation_stop_handler : public ClpEventHandler
{
public:
    explicit equation_stop_handler(lp_stop_t stop) : stop_(std::move(stop)) {}
    int event(Event e) override { return e == endOfIteration && stop_() ? 0 : -1; }
    ClpEventHandler* clone() const override { return new equation_stop_handler(*this); }

private:
    lp_stop_t stop_;
};

// A program collected entry by entry.
struct equation_program_t {
    std::vector<int> r, c;
    std::vector<double> v;
    std::vector<double> row_lb, row_ub, col_lb, col_ub, cost;
    int add_row(double lb, double ub)
    {
        row_lb.push_back(lb);
        row_ub.push_back(ub);
        return static_cast<int>(row_lb.size()) - 1;
    }
    int add_col(double lb, double ub, double objective)
    {
        col_lb.push_back(lb);
        col_ub.push_back(ub);
        cost.push_back(objective);
        return static_cast<int>(col_lb.size()) - 1;
    }
    void add(int row, int col, double value)
    {
        r.push_back(row);
        c.push_back(col);
        v.push_back(value);
    }
    void load(ClpSimplex& m) const
    {
        CoinPackedMatrix matrix(true, r.data(), c.data(), v.data(), static_cast<CoinBigIndex>(v.size()));
        matrix.setDimensions(static_cast<int>(row_lb.size()), static_cast<int>(col_lb.size()));
        m.loadProblem(matrix, col_lb.data(), col_ub.data(), cost.data(), row_lb.data(), row_ub.data());
    }
};

__int128 weigh_marking(const place_weights_t& y, const std::vector<std::int64_t>& m)
{
    __int128 sum = 0;
    for (const auto& [p, w] : y)
        sum += static_cast<__int128>(w) * m[p];
    return sum;
}

// y . change for a sparse y (ascending) and a sparse change (ascending).
__int128 weigh_change(const place_weights_t& y, const place_weights_t& change)
{
    __int128 sum = 0;
    auto i = y.begin();
    for (const auto& [p, d] : change) {
        while (i != y.end() && i->first < p)
            ++i;
        if (i != y.end() && i->first == p)
            sum += static_cast<__int128>(i->second) * d;
    }
    return sum;
}

// Adds w * terms to a dense accumulation.
void accumulate(std::vector<__int128>& into, const place_weights_t& terms, std::int64_t w)
{
    for (const auto& [p, a] : terms)
        into[p] += static_cast<__int128>(a) * w;
}

bool no_transition_increases(const petri_incidence_t& inc, const place_weights_t& y)
{
    for (const place_weights_t& change : inc.change)
        if (weigh_change(y, change) > 0)
            return false;
    return true;
}

void run_solver(ClpSimplex& m, const lp_stop_t& stop, lp_work_t& work)
{
    m.setLogLevel(0);
    m.messageHandler()->setLogLevel(0);
    if (stop) {
        const equation_stop_handler h(stop);
        m.passInEventHandler(&h);
    }
    m.setMaximumIterations(static_cast<int>(std::clamp<long>(work.limit, 0, std::numeric_limits<int>::max())));
    m.primal();
    work.used = m.numberIterations();
}

} // namespace

bool linear_net(const petri_net_t& net)
{
    for (const petri_transition_t& t : net.transitions)
        for (const petri_update_t& u : t.updates)
            if (!u.sources.empty())
                return false;
    std::vector<char> given(net.places.size(), 0);
    for (const petri_init_t& e : net.init) {
        if (e.at_least)
            return false;
        given[e.place] = 1;
    }
    return std::all_of(given.begin(), given.end(), [](char g) { return g != 0; });
}

petri_incidence_t incidence_of(const petri_net_t& net)
{
    petri_incidence_t inc;
    inc.places = static_cast<unsigned>(net.places.size());
    inc.m0.assign(inc.places, 0);
    for (const petri_init_t& e : net.init)
        inc.m0[e.place] = e.count;
    inc.change.reserve(net.transitions.size());
    for (const petri_transition_t& t : net.transitions) {
        place_weights_t change;
        for (const petri_update_t& u : t.updates)
            if (u.constant != 0)
                change.emplace_back(u.place, u.constant);
        std::sort(change.begin(), change.end());
        inc.change.push_back(std::move(change));
    }
    return inc;
}

petri_equation_t::petri_equation_t(petri_incidence_t incidence, lp_stop_t stop)
    : inc_(std::move(incidence)), stop_(std::move(stop))
{
    row_of_.assign(inc_.places, -1);
    by_place_.resize(inc_.places);
    for (unsigned t = 0; t < inc_.change.size(); ++t) {
        if (inc_.change[t].empty())
            continue;
        const unsigned col = static_cast<unsigned>(col_of_transition_.size());
        col_of_transition_.push_back(t);
        for (const auto& [p, d] : inc_.change[t]) {
            if (row_of_[p] < 0) {
                row_of_[p] = 0; // numbered below, in place order
            }
            by_place_[p].emplace_back(col, d);
        }
    }
    for (unsigned p = 0; p < inc_.places; ++p)
        if (row_of_[p] >= 0) {
            row_of_[p] = static_cast<int>(place_of_.size());
            place_of_.push_back(p);
        }
}

petri_equation_t::~petri_equation_t() = default;

namespace {

// The base program: a column per transition that changes the marking, a row
// C_p x >= -m0_p per place some transition changes.
void load_place_rows(equation_program_t& prog, const std::vector<unsigned>& place_of,
                     const std::vector<std::vector<std::pair<unsigned, std::int64_t>>>& by_place,
                     const std::vector<std::int64_t>& m0, std::size_t columns, const std::vector<double>& cost)
{
    for (std::size_t c = 0; c < columns; ++c)
        prog.add_col(0, unbounded_value, cost.empty() ? 0 : cost[c]);
    for (const unsigned p : place_of) {
        const int row = prog.add_row(-static_cast<double>(m0[p]), unbounded_value);
        for (const auto& [col, d] : by_place[p])
            prog.add(row, static_cast<int>(col), static_cast<double>(d));
    }
}

} // namespace

std::optional<equation_refutation_t> petri_equation_t::refute(const std::vector<linear_atom_t>& atoms,
                                                              lp_work_t& work)
{
    work.used = 0;
    equation_program_t prog;
    load_place_rows(prog, place_of_, by_place_, inc_.m0, col_of_transition_.size(), {});
    // An atom sum a_p m_p >= b is sum_t (sum_p a_p C_pt) x_t >= b - a . m0,
    // with an artificial column of cost 1 that makes the program feasible.
    std::vector<__int128> coef(col_of_transition_.size(), 0);
    for (const linear_atom_t& atom : atoms) {
        __int128 rhs = atom.bound;
        std::vector<unsigned> touched;
        for (const auto& [p, a] : atom.terms) {
            rhs -= static_cast<__int128>(a) * inc_.m0[p];
            for (const auto& [col, d] : by_place_[p]) {
                if (coef[col] == 0)
                    touched.push_back(col);
                coef[col] += static_cast<__int128>(a) * d;
            }
        }
        const int row = prog.add_row(static_cast<double>(rhs), unbounded_value);
        for (const unsigned col : touched) {
            if (coef[col] != 0)
                prog.add(row, static_cast<int>(col), static_cast<double>(coef[col]));
            coef[col] = 0;
        }
        prog.add(row, prog.add_col(0, unbounded_value, 1), 1);
    }
    ClpSimplex model;
    prog.load(model);
    ++ctr_solves;
    run_solver(model, stop_, work);
    ctr_iterations += static_cast<std::uint64_t>(work.used);
    if (model.status() != 0 || model.objectiveValue() < 1e-7)
        return std::nullopt;
    const double* duals = model.dualRowSolution();
    std::vector<double> w(static_cast<std::size_t>(model.numberRows()));
    for (std::size_t r = 0; r < w.size(); ++r)
        w[r] = duals[r];
    for (const auto& candidate : integer_candidates(w)) {
        equation_refutation_t r;
        r.atom_weights.assign(atoms.size(), 0);
        for (const auto& [row, v] : candidate) {
            if (row < place_of_.size())
                r.place_weights.emplace_back(place_of_[row], v);
            else
                r.atom_weights[row - place_of_.size()] = v;
        }
        if (refutation_holds(inc_, atoms, r))
            return r;
        ++ctr_rejected;
    }
    return std::nullopt;
}

std::optional<bound_certificate_t> petri_equation_t::bound(const std::vector<unsigned>& places, lp_work_t& work)
{
    work.used = 0;
    std::vector<char> in_set(inc_.places, 0);
    for (const unsigned p : places)
        in_set[p] = 1;
    // Minimise -sum_{p in P} C_p x: the optimal row duals w give y = w + 1_P.
    std::vector<double> cost(col_of_transition_.size(), 0);
    for (const unsigned p : places)
        for (const auto& [col, d] : by_place_[p])
            cost[col] -= static_cast<double>(d);
    equation_program_t prog;
    load_place_rows(prog, place_of_, by_place_, inc_.m0, col_of_transition_.size(), cost);
    ClpSimplex model;
    prog.load(model);
    ++ctr_solves;
    run_solver(model, stop_, work);
    ctr_iterations += static_cast<std::uint64_t>(work.used);
    if (model.status() != 0)
        return std::nullopt;
    const double* duals = model.dualRowSolution();
    std::vector<double> y(inc_.places, 0);
    for (std::size_t r = 0; r < place_of_.size(); ++r)
        y[place_of_[r]] = std::max(0.0, duals[r]);
    for (const unsigned p : places)
        y[p] += 1;
    std::optional<bound_certificate_t> best;
    for (const std::int64_t s : {1, 2, 3, 4, 5, 6, 8, 10, 12, 16, 24, 30, 60, 120, 840, 2520, 27720}) {
        bound_certificate_t c;
        c.scale = s;
        for (unsigned p = 0; p < inc_.places; ++p) {
            std::int64_t v = std::llround(y[p] * static_cast<double>(s));
            if (in_set[p])
                v = std::max(v, s);
            if (v > 0)
                c.weights.emplace_back(p, v);
        }
        const std::optional<std::uint64_t> b = certified_bound(inc_, places, c);
        if (!b) {
            ++ctr_rejected;
            continue;
        }
        c.bound = *b;
        if (!best || c.bound < best->bound)
            best = std::move(c);
    }
    return best;
}

bool refutation_holds(const petri_incidence_t& inc, const std::vector<linear_atom_t>& atoms,
                      const equation_refutation_t& r)
{
    if (r.atom_weights.size() != atoms.size())
        return false;
    for (const auto& [p, u] : r.place_weights)
        if (p >= inc.places || u < 0)
            return false;
    // y = u + A^T z, dense while it is summed.
    std::vector<__int128> dense(inc.places, 0);
    for (const auto& [p, u] : r.place_weights)
        dense[p] += u;
    __int128 zb = 0;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        if (r.atom_weights[i] < 0)
            return false;
        for (const auto& [p, a] : atoms[i].terms)
            if (p >= inc.places)
                return false;
        accumulate(dense, atoms[i].terms, r.atom_weights[i]);
        zb += static_cast<__int128>(r.atom_weights[i]) * atoms[i].bound;
    }
    place_weights_t y;
    for (unsigned p = 0; p < inc.places; ++p)
        if (dense[p] != 0) {
            if (dense[p] > std::numeric_limits<std::int64_t>::max() || dense[p] < std::numeric_limits<std::int64_t>::min())
                return false;
            y.emplace_back(p, static_cast<std::int64_t>(dense[p]));
        }
    return no_transition_increases(inc, y) && zb > weigh_marking(y, inc.m0);
}

std::optional<std::uint64_t> certified_bound(const petri_incidence_t& inc, const std::vector<unsigned>& places,
                                             const bound_certificate_t& c)
{
    if (c.scale < 1)
        return std::nullopt;
    std::vector<std::int64_t> weight(inc.places, 0);
    for (const auto& [p, w] : c.weights) {
        if (p >= inc.places || w < 0)
            return std::nullopt;
        weight[p] = w;
    }
    for (const unsigned p : places)
        if (p >= inc.places || weight[p] < c.scale)
            return std::nullopt;
    for (std::size_t i = 1; i < c.weights.size(); ++i)
        if (c.weights[i - 1].first >= c.weights[i].first)
            return std::nullopt; // the weights are ascending by place, each place once
    if (!no_transition_increases(inc, c.weights))
        return std::nullopt;
    const __int128 total = weigh_marking(c.weights, inc.m0);
    const __int128 b = total / c.scale;
    if (b > static_cast<__int128>(std::numeric_limits<std::uint64_t>::max()))
        return std::nullopt;
    return static_cast<std::uint64_t>(b);
}

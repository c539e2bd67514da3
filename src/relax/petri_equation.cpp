/*
 * Asks an LP solver about the state equation and accepts its answers only after exact integer
 * checks. The constructor fixes which places become rows and which transitions become columns, and
 * both queries build their programs on that numbering. refute and bound turn the row duals into
 * integer certificates, which refutation_holds and certified_bound then test against the incidence
 * alone. Solver rounding can therefore cost an answer but cannot make a wrong certificate pass.
 * The checks with and without traps share one implementation each.
 */
#include "relax/petri_equation.h"

#include "relax/petri_program.h"
#include "relax/petri_traps.h"
#include "relax/relax_rational.h"

#include <ClpSimplex.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The product of two 64-bit values always fits in 128 bits, so no term can overflow.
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
    // Both lists ascend, so the cursor in y only moves forward; an unsorted y would silently lose
    // terms.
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

// Exact test that y . m cannot grow when any transition fires, whatever the order of firing.
bool no_transition_increases(const petri_incidence_t& inc, const place_weights_t& y)
{
    for (const place_weights_t& change : inc.change)
        if (weigh_change(y, change) > 0)
            return false;
    return true;
}

} // namespace

// Transitions that change nothing get no column, and places that no transition changes get no row,
// as their count stays at m0.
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
    // Numbering in a second pass makes rows ascend by place: if transitions touch place 5 first
    // and place 2 later, place 2 still gets row 0 and place 5 row 1.
    for (unsigned p = 0; p < inc_.places; ++p)
        if (row_of_[p] >= 0) {
            row_of_[p] = static_cast<int>(place_of_.size());
            place_of_.push_back(p);
        }
}

// Defined here because the header only forward-declares trap_finder_t, and unique_ptr needs the
// complete type to delete it.
petri_equation_t::~petri_equation_t() = default;

std::optional<equation_refutation_t> petri_equation_t::refute(const std::vector<linear_atom_t>& atoms,
                                                              lp_work_t& work)
{
    work.used = 0;
    equation_program_t prog;
    // The place rows go in first and the atom rows after them; splitting the duals below depends
    // on this order.
    load_place_rows(prog, place_of_, by_place_, inc_.m0, col_of_transition_.size(), {});
    // An atom sum a_p m_p >= b is sum_t (sum_p a_p C_pt) x_t >= b - a . m0,
    // with an artificial column of cost 1 that makes the program feasible.
    for (const linear_atom_t& atom : atoms) {
        const atom_row_t a = atom_row(atom.terms, atom.bound, by_place_, inc_.m0, col_of_transition_.size());
        const int row = prog.add_row(a.rhs, std::numeric_limits<double>::max());
        for (const auto& [col, v] : a.entries)
            prog.add(row, col, v);
        // The artificial column makes up whatever the atom falls short by, so the least total cost
        // is 0 exactly when some x meets all atoms.
        prog.add(row, prog.add_col(0, std::numeric_limits<double>::max(), 1), 1);
    }
    ClpSimplex model;
    prog.load(model);
    ++ctr_solves;
    run_solver(model, stop_, work);
    ctr_iterations += static_cast<std::uint64_t>(work.used);
    // Status 0 means solved to optimality. A cost within the tolerance of 0 counts as satisfiable,
    // so nothing is refuted.
    if (model.status() != 0 || model.objectiveValue() < 1e-7)
        return std::nullopt;
    const double* duals = model.dualRowSolution();
    std::vector<double> w(static_cast<std::size_t>(model.numberRows()));
    for (std::size_t r = 0; r < w.size(); ++r)
        w[r] = duals[r];
    // The duals are floating point, so several integer versions are tried and the first to pass
    // the exact check is returned.
    for (const auto& candidate : integer_candidates(w)) {
        equation_refutation_t r;
        r.atom_weights.assign(atoms.size(), 0);
        for (const auto& [row, v] : candidate) {
            // With 3 place rows, row 1 is the weight of the second numbered place and row 4 that
            // of the second atom.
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
    // An unbounded program ends here as well as one stopped early; neither yields a finite bound.
    if (model.status() != 0)
        return std::nullopt;
    const double* duals = model.dualRowSolution();
    std::vector<double> y(inc_.places, 0);
    // Clips slightly negative duals, since place weights must be at least 0. Places without a row
    // keep 0 until the bounded ones gain their 1 below.
    for (std::size_t r = 0; r < place_of_.size(); ++r)
        y[place_of_[r]] = std::max(0.0, duals[r]);
    for (const unsigned p : places)
        y[p] += 1;
    std::optional<bound_certificate_t> best;
    // The scales are tried in turn because rounding can spoil a fractional weight: 1.5 becomes 2
    // at scale 1 but is exactly 3 at scale 2. A scale that fails the check is skipped, and the
    // search goes on.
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
        // The strict comparison keeps the smaller scale when two give the same bound.
        if (!best || c.bound < best->bound)
            best = std::move(c);
    }
    return best;
}

namespace {

// Whether the traps are traps of the incidence, marked in m0, one weight
// each; adds sign * w_Q 1_Q to y and w_Q to `total`.
bool add_traps(const petri_incidence_t& inc, const trap_weights_t& t, int sign, std::vector<__int128>& y,
               __int128& total)
{
    if (t.weights.size() != t.traps.size())
        return false;
    for (std::size_t i = 0; i < t.traps.size(); ++i) {
        // On failure, y and total may already hold the shares of earlier traps, so callers must
        // drop both.
        if (t.weights[i] < 0 || !is_trap(inc, t.traps[i]) || !initially_marked(inc, t.traps[i]))
            return false;
        for (const unsigned p : t.traps[i])
            y[p] += sign * static_cast<__int128>(t.weights[i]);
        total += t.weights[i];
    }
    return true;
}

// An empty trap set adds nothing, which lets the plain certificates use the checks written for
// traps.
const trap_weights_t no_traps;

// Recomputes y from the certificate's own weights and accepts only if no transition raises y . m
// and the atoms demand more than m0 gives. For the atom m_p >= 2 with weight 1, m0(p) = 1 and no
// transition adding to p, y is 1 on p, and 2 > 1 refutes it.
bool holds_with(const petri_incidence_t& inc, const std::vector<linear_atom_t>& atoms,
                const equation_refutation_t& r, const trap_weights_t& traps)
{
    if (r.atom_weights.size() != atoms.size())
        return false;
    for (const auto& [p, u] : r.place_weights)
        if (p >= inc.places || u < 0)
            return false;
    // y = u + A^T z (+ the traps' weights), dense while it is summed.
    std::vector<__int128> dense(inc.places, 0);
    for (const auto& [p, u] : r.place_weights)
        dense[p] += u;
    __int128 zb = 0;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        if (r.atom_weights[i] < 0)
            return false;
        // Place numbers are checked before accumulate uses them as indexes into the dense vector.
        for (const auto& [p, a] : atoms[i].terms)
            if (p >= inc.places)
                return false;
        accumulate(dense, atoms[i].terms, r.atom_weights[i]);
        zb += static_cast<__int128>(r.atom_weights[i]) * atoms[i].bound;
    }
    if (!add_traps(inc, traps, 1, dense, zb))
        return false;
    place_weights_t y;
    for (unsigned p = 0; p < inc.places; ++p)
        if (dense[p] != 0) {
            // y is stored in 64 bits, so a sum outside that range is rejected instead of
            // truncated.
            if (dense[p] > std::numeric_limits<std::int64_t>::max() || dense[p] < std::numeric_limits<std::int64_t>::min())
                return false;
            y.emplace_back(p, static_cast<std::int64_t>(dense[p]));
        }
    return no_transition_increases(inc, y) && zb > weigh_marking(y, inc.m0);
}

// With y . m0 = 7, trap weights totalling 1 and scale 2, the result is 6 / 2 = 3 tokens.
std::optional<std::uint64_t> bound_with(const petri_incidence_t& inc, const std::vector<unsigned>& places,
                                        const bound_certificate_t& c, const trap_weights_t& traps)
{
    if (c.scale < 1)
        return std::nullopt;
    // What the places weigh beyond the traps' weights.
    std::vector<__int128> excess(inc.places, 0);
    for (const auto& [p, w] : c.weights) {
        if (p >= inc.places || w < 0)
            return std::nullopt;
        excess[p] = w;
    }
    __int128 trap_total = 0;
    if (!add_traps(inc, traps, -1, excess, trap_total))
        return std::nullopt;
    for (const unsigned p : places)
        if (p >= inc.places || excess[p] < c.scale)
            return std::nullopt;
    // A negative excess would let tokens on that place lower the weighted sum, and the bound on
    // the other places would no longer follow.
    if (std::any_of(excess.begin(), excess.end(), [](__int128 e) { return e < 0; }))
        return std::nullopt;
    // Must precede the transition check, whose merge needs ascending weights. It also rejects
    // repeated places, for which the assignment to excess kept only the last weight.
    for (std::size_t i = 1; i < c.weights.size(); ++i)
        if (c.weights[i - 1].first >= c.weights[i].first)
            return std::nullopt; // the weights are ascending by place, each place once
    if (!no_transition_increases(inc, c.weights))
        return std::nullopt;
    const __int128 total = weigh_marking(c.weights, inc.m0) - trap_total;
    if (total < 0)
        return std::nullopt;
    // The total is not negative here, so integer division gives the floor.
    const __int128 b = total / c.scale;
    if (b > static_cast<__int128>(std::numeric_limits<std::uint64_t>::max()))
        return std::nullopt;
    return static_cast<std::uint64_t>(b);
}

} // namespace

bool refutation_holds(const petri_incidence_t& inc, const std::vector<linear_atom_t>& atoms,
                      const equation_refutation_t& r)
{
    return holds_with(inc, atoms, r, no_traps);
}

bool refutation_holds(const petri_incidence_t& inc, const std::vector<linear_atom_t>& atoms,
                      const trap_refutation_t& r)
{
    return holds_with(inc, atoms, r.equation, r.traps);
}

// The bound stored in the certificate is not consulted; the result is computed anew from the
// weights and the scale.
std::optional<std::uint64_t> certified_bound(const petri_incidence_t& inc, const std::vector<unsigned>& places,
                                             const bound_certificate_t& c)
{
    return bound_with(inc, places, c, no_traps);
}

std::optional<std::uint64_t> certified_bound(const petri_incidence_t& inc, const std::vector<unsigned>& places,
                                             const trap_bound_t& c)
{
    return bound_with(inc, places, c.bound, c.traps);
}

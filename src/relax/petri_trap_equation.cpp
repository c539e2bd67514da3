// petri_equation_t::refute_with_traps and bound_with_traps: the state
// equation strengthened round by round with the constraints of initially
// marked traps that its solutions leave empty.
#include "relax/petri_equation.h"

#include "relax/petri_program.h"
#include "relax/petri_traps.h"
#include "relax/relax_rational.h"

#include <ClpSimplex.hpp>

#include <algorithm>
#include <limits>
#include <set>

// The program kept across the rounds: the base rows, one row per atom and
// then one per trap, each with an artificial column.
struct trap_program_t {
    // Kept between rounds, so that a solve after new rows starts from the basis of the one before.
    ClpSimplex model;
    std::size_t columns = 0;     // transition columns
    std::vector<int> artificial; // per atom or trap row, its artificial column
    std::vector<double> token_cost; // per transition column, the tokens it adds in all
};

namespace {

const double no_upper_bound = std::numeric_limits<double>::max();
// A solution's value below this counts as no token at all.
const double zero_tokens = 1e-6;

// A row `a`, with an artificial column unless `exact` (a row that m0
// itself meets, so the program stays feasible without one).
void add_constraint_row(trap_program_t& prog, const atom_row_t& a, bool exact = false)
{
    // The entries name transition columns only; the row's own artificial column can be added only
    // once the row exists.
    std::vector<int> cols;
    std::vector<double> values;
    for (const auto& [col, v] : a.entries) {
        cols.push_back(col);
        values.push_back(v);
    }
    prog.model.addRow(static_cast<int>(cols.size()), cols.data(), values.data(), a.rhs, no_upper_bound);
    // With no artificial column the row must already hold at x = 0, that is, have a right-hand
    // side of at most 0.
    if (exact)
        return;
    // The new column lifts this one row at cost 1 per unit. An atom asking for 3 tokens on a place
    // that starts with 1 and never changes has an empty row with right-hand side 2; its artificial
    // column must be 2, and the positive optimum shows that the atom cannot be met.
    const int row = prog.model.numberRows() - 1;
    const double one = 1;
    prog.model.addColumn(1, &row, &one, 0, no_upper_bound, 1);
    prog.artificial.push_back(prog.model.numberColumns() - 1);
}

// First phase: the artificial columns' sum (positive at the optimum: the
// strengthened equation has no solution). Second: the tokens of the
// marking, the artificial columns held at zero.
void set_phase(trap_program_t& prog, bool fewest_tokens)
{
    // Both phases set every cost again, because the model still carries those of the phase solved
    // before. The second phase has a finite minimum: the place rows keep the marking nonnegative,
    // so the tokens added cannot fall below minus the initial total.
    for (std::size_t c = 0; c < prog.columns; ++c)
        prog.model.setObjectiveCoefficient(static_cast<int>(c), fewest_tokens ? prog.token_cost[c] : 0);
    for (const int a : prog.artificial) {
        prog.model.setObjectiveCoefficient(a, fewest_tokens ? 0 : 1);
        // Held at zero, the artificial columns cannot buy a smaller marking by breaking an atom or
        // trap row; the next first phase frees them again.
        prog.model.setColumnUpper(a, fewest_tokens ? 0 : no_upper_bound);
    }
}

// The places of a trap, each with coefficient 1.
place_weights_t ones(const std::vector<unsigned>& trap)
{
    place_weights_t terms;
    for (const unsigned p : trap)
        terms.emplace_back(p, 1);
    return terms;
}

// Whether m0 itself meets every atom: then nothing can refute them.
bool initially_met(const std::vector<linear_atom_t>& atoms, const std::vector<std::int64_t>& m0)
{
    // With no atoms the answer is true. The sum is taken in 128 bits, like the one in `atom_row`.
    for (const linear_atom_t& a : atoms) {
        __int128 sum = 0;
        for (const auto& [p, c] : a.terms)
            sum += static_cast<__int128>(c) * m0[p];
        if (sum < a.bound)
            return false;
    }
    return true;
}

double tokens_on(const std::vector<double>& marking, const std::vector<unsigned>& places)
{
    double sum = 0;
    for (const unsigned p : places)
        sum += marking[p];
    return sum;
}

// The base rows and one row per atom; the tokens each transition column adds.
void start_program(trap_program_t& prog, const std::vector<linear_atom_t>& atoms, const std::vector<unsigned>& place_of,
                   const columns_by_place_t& by_place, const std::vector<unsigned>& col_of_transition,
                   const petri_incidence_t& inc)
{
    equation_program_t base;
    // No costs here: `set_phase` gives them before each solve.
    load_place_rows(base, place_of, by_place, inc.m0, col_of_transition.size(), {});
    base.load(prog.model);
    prog.columns = col_of_transition.size();
    for (const unsigned t : col_of_transition) {
        // A transition that takes 1 token and puts 2 elsewhere counts as 1, one that only takes 1
        // as -1. The order of these costs is that of the columns, as `set_phase` indexes them by
        // column.
        double added = 0;
        for (const auto& [p, d] : inc.change[t])
            added += static_cast<double>(d);
        prog.token_cost.push_back(added);
    }
    // The atom rows go in before any trap row; `trap_certificate` tells the two apart by position
    // alone.
    for (const linear_atom_t& atom : atoms)
        add_constraint_row(prog, atom_row(atom.terms, atom.bound, by_place, inc.m0, prog.columns));
}

// The marking m0 + C x of the program's solution.
std::vector<double> marking_of(const trap_program_t& prog, const std::vector<unsigned>& place_of,
                               const std::vector<std::int64_t>& m0)
{
    // A place without a row is changed by no transition column and keeps its initial count. Row r
    // belongs to `place_of[r]`, as `load_place_rows` added them in that order, and its activity is
    // the change C x without m0.
    std::vector<double> marking(m0.begin(), m0.end());
    const double* activity = prog.model.getRowActivity();
    for (std::size_t r = 0; r < place_of.size(); ++r)
        marking[place_of[r]] += activity[r];
    return marking;
}

} // namespace

// Finds initially marked traps that hold less than one token in the given marking. An initially
// marked trap keeps a token in every reachable marking, so each one found yields a constraint that
// this solution breaks. For each threshold the largest trap among the low places is taken, shrunk,
// and the search repeated on what remains.
std::vector<std::vector<unsigned>> petri_equation_t::violated_traps(const std::vector<double>& marking,
                                                                    const trap_options_t& options,
                                                                    std::uint64_t& shrink_work)
{
    std::vector<std::vector<unsigned>> found;
    // The empty places first; failing those, the places with less than a token.
    for (const double below : {zero_tokens, 1 - zero_tokens}) {
        std::vector<unsigned> low;
        for (unsigned p = 0; p < inc_.places; ++p)
            if (marking[p] <= below)
                low.push_back(p);
        // Every trap made of low places lies inside this largest one, so if it is empty or
        // initially unmarked there is nothing to find at this threshold.
        std::vector<unsigned> within = traps_->largest_within(low);
        while (found.size() < options.traps_per_round && !within.empty() && initially_marked(inc_, within)) {
            std::vector<unsigned> trap = traps_->shrink(within, shrink_work);
            // The next one on other initially marked places.
            std::vector<unsigned> rest;
            // Only the initially marked places of the trap are taken out; unmarked ones may serve
            // again in another trap. The shrunk trap has at least one marked place, so `rest` is
            // smaller than `within` and the loop ends.
            for (const unsigned p : within)
                if (inc_.m0[p] == 0 || !std::binary_search(trap.begin(), trap.end(), p))
                    rest.push_back(p);
            // Places below one token each can still hold one together: 0.5 and 0.6 make 1.1, and
            // the constraint for that trap would cut nothing off. Its marked places are left out
            // of the next search all the same.
            if (tokens_on(marking, trap) < 1 - zero_tokens)
                found.push_back(std::move(trap));
            within = traps_->largest_within(rest);
        }
        // The wider threshold is tried only when the empty places gave no trap.
        if (!found.empty())
            break;
    }
    return found;
}

// Turns the floating-point duals of the first phase into integer weights and returns the first
// candidate that `refutation_holds` accepts against the incidence itself. Rounding can therefore
// cost a refutation, but a candidate that fails the check is not returned.
std::optional<trap_refutation_t> petri_equation_t::trap_certificate(const std::vector<double>& duals,
                                                                    const std::vector<linear_atom_t>& atoms,
                                                                    const std::vector<std::vector<unsigned>>& traps)
{
    // Rows stand in the order places, atoms, traps. With 3 place rows and 2 atoms, `atoms_from` is
    // 3 and `traps_from` is 5, so row 4 is atom 1 and row 6 is trap 1. This needs `traps` in the
    // order in which their rows were added.
    const std::size_t atoms_from = place_of_.size(), traps_from = atoms_from + atoms.size();
    for (const auto& candidate : integer_candidates(duals)) {
        trap_refutation_t r;
        r.equation.atom_weights.assign(atoms.size(), 0);
        for (const auto& [row, v] : candidate) {
            if (row < atoms_from)
                r.equation.place_weights.emplace_back(place_of_[row], v);
            else if (row < traps_from)
                r.equation.atom_weights[row - atoms_from] = v;
            else {
                r.traps.traps.push_back(traps[row - traps_from]);
                r.traps.weights.push_back(v);
            }
        }
        if (refutation_holds(inc_, atoms, r))
            return r;
        ++ctr_rejected;
    }
    return std::nullopt;
}

// Each round minimises the artificial columns' sum. A positive minimum means that the equation
// with the traps so far has no solution, and the duals are tried as a certificate; otherwise the
// solution's violated traps become new rows. An empty result means only that no refutation was
// found, be it for lack of budget, of traps or of a certificate.
std::optional<trap_refutation_t> petri_equation_t::refute_with_traps(const std::vector<linear_atom_t>& atoms,
                                                                     lp_work_t& work, const trap_options_t& options)
{
    // The limit covers all rounds together; `work.used` adds up the iterations of the solves.
    const long limit = work.limit;
    work.used = 0;
    // Firing nothing then meets the atoms, and the trap rows as well since the traps are initially
    // marked, so no round could succeed.
    if (initially_met(atoms, inc_.m0))
        return std::nullopt;
    // The finder is built on first use and kept for later calls, here and in `bound_with_traps`.
    if (!traps_)
        traps_ = std::make_unique<trap_finder_t>(inc_);
    trap_program_t prog;
    start_program(prog, atoms, place_of_, by_place_, col_of_transition_, inc_);
    std::vector<std::vector<unsigned>> traps;
    std::set<std::vector<unsigned>> known;
    // One budget for the whole call: `shrink` counts it down through the reference, and once it is
    // at 0 traps are used as they come.
    std::uint64_t shrink_work = options.shrink_work;
    const auto solve = [&](bool fewest_tokens) {
        set_phase(prog, fewest_tokens);
        // Each solve gets what the earlier ones left of the limit.
        lp_work_t w{limit - work.used, 0};
        ++ctr_solves;
        run_solver(prog.model, stop_, w);
        work.used += w.used;
        ctr_iterations += static_cast<std::uint64_t>(w.used);
        return prog.model.status() == 0;
    };
    for (;;) {
        if (!solve(false))
            return std::nullopt;
        // The tolerance keeps rounding noise in a zero optimum from passing for a refutation.
        if (prog.model.objectiveValue() > 1e-7) {
            const double* d = prog.model.dualRowSolution();
            // The duals must be those of the first phase, so they are read before a second solve
            // replaces them.
            return trap_certificate(std::vector<double>(d, d + prog.model.numberRows()), atoms, traps);
        }
        if (traps.size() >= options.max_traps || (stop_ && stop_()) || work.used >= limit)
            return std::nullopt;
        // This solve replaces the solution with one of fewest tokens in all, and `marking_of`
        // below reads that one.
        if (options.fewest_tokens && !solve(true))
            return std::nullopt;
        std::size_t added = 0;
        // `known` drops a trap already added, which can turn up again when the solver's tolerance
        // leaves its row slightly short.
        for (std::vector<unsigned>& trap : violated_traps(marking_of(prog, place_of_, inc_.m0), options, shrink_work))
            if (traps.size() < options.max_traps && known.insert(trap).second) {
                add_constraint_row(prog, atom_row(ones(trap), 1, by_place_, inc_.m0, prog.columns));
                traps.push_back(std::move(trap));
                ++added;
            }
        // Without a new row the next round would solve the same program again, without end.
        if (added == 0)
            return std::nullopt;
        ++ctr_trap_rounds;
        ctr_traps += added;
    }
}

namespace {

// Integer weights for a bound from the duals of the bound program with
// traps: excess w + 1_P on the places, w_Q on the traps, scaled by s.
trap_bound_t scaled_bound(const std::vector<double>& excess, const std::vector<double>& trap_duals,
                          const std::vector<std::vector<unsigned>>& traps, std::int64_t s,
                          const std::vector<char>& bounded)
{
    // Here y first takes the excess alone; the trap weights are added below, to give y = w + 1_P +
    // sum w_Q 1_Q in units of 1/s.
    std::vector<std::int64_t> y(excess.size(), 0);
    // A bounded place gets at least s, which stands for coefficient 1, and no place goes below 0.
    for (std::size_t p = 0; p < excess.size(); ++p)
        y[p] = std::max<std::int64_t>(std::llround(excess[p] * static_cast<double>(s)), bounded[p] ? s : 0);
    trap_bound_t c;
    c.bound.scale = s;
    for (std::size_t i = 0; i < traps.size(); ++i) {
        // Small negative duals count as 0, and a weight that rounds to 0 leaves its trap out
        // altogether.
        const std::int64_t w = std::llround(std::max(0.0, trap_duals[i]) * static_cast<double>(s));
        if (w <= 0)
            continue;
        c.traps.traps.push_back(traps[i]);
        c.traps.weights.push_back(w);
        // The already rounded weight is added, so y and the trap weights stay consistent. With s =
        // 3, an excess of 1/3 and a trap weight of 2/3, y is 1 + 2 = 3.
        for (const unsigned p : traps[i])
            y[p] += w;
    }
    for (unsigned p = 0; p < y.size(); ++p)
        if (y[p] > 0)
            c.bound.weights.emplace_back(p, y[p]);
    return c;
}

// Minimise -sum_{p in P} C_p x: the optimal duals w give y = w + 1_P + sum w_Q 1_Q.
void start_bound_program(trap_program_t& prog, const std::vector<unsigned>& places, const std::vector<unsigned>& place_of,
                         const columns_by_place_t& by_place, const std::vector<std::int64_t>& m0, std::size_t columns)
{
    // Minimising the negated change maximises the tokens on the given places: a transition that
    // adds 2 to one of them gets cost -2.
    std::vector<double> cost(columns, 0);
    for (const unsigned p : places)
        for (const auto& [col, d] : by_place[p])
            cost[col] -= static_cast<double>(d);
    equation_program_t base;
    load_place_rows(base, place_of, by_place, m0, columns, cost);
    base.load(prog.model);
    prog.columns = columns;
}

} // namespace

// Bounds the tokens on `places` from above, round by round: solve, certify a bound from the duals,
// then add the traps that the solution leaves short of a token. Each stop returns the smallest
// bound certified so far, or nothing if there was none.
std::optional<trap_bound_t> petri_equation_t::bound_with_traps(const std::vector<unsigned>& places,
                                                               lp_work_t& work, const trap_options_t& options)
{
    const long limit = work.limit;
    work.used = 0;
    if (!traps_)
        traps_ = std::make_unique<trap_finder_t>(inc_);
    // A flag per place, for the lookup in `scaled_bound`.
    std::vector<char> bounded(inc_.places, 0);
    for (const unsigned p : places)
        bounded[p] = 1;
    trap_program_t prog;
    start_bound_program(prog, places, place_of_, by_place_, inc_.m0, col_of_transition_.size());
    std::vector<std::vector<unsigned>> traps;
    std::set<std::vector<unsigned>> known;
    std::uint64_t shrink_work = options.shrink_work;
    std::optional<trap_bound_t> best;
    for (;;) {
        lp_work_t w{limit - work.used, 0};
        ++ctr_solves;
        run_solver(prog.model, stop_, w);
        work.used += w.used;
        ctr_iterations += static_cast<std::uint64_t>(w.used);
        // An unbounded program ends here as well, as does a solve cut short; neither has optimal
        // duals to read.
        if (prog.model.status() != 0)
            return best;
        // A later round may certify a worse bound than an earlier one, so only a strictly smaller
        // one replaces it.
        if (std::optional<trap_bound_t> c = trap_bound(prog, places, bounded, traps);
            c && (!best || c->bound.bound < best->bound.bound))
            best = std::move(c);
        // No bound is below 0, so further rounds could not improve on it.
        if (traps.size() >= options.max_traps || (stop_ && stop_()) || work.used >= limit ||
            (best && best->bound.bound == 0))
            return best;
        std::size_t added = 0;
        for (std::vector<unsigned>& trap : violated_traps(marking_of(prog, place_of_, inc_.m0), options, shrink_work))
            if (traps.size() < options.max_traps && known.insert(trap).second) {
                // The trap is initially marked, so x = 0 meets its row and the program stays
                // feasible without an artificial column. Two marked tokens, for example, give the
                // right-hand side 1 - 2 = -1.
                add_constraint_row(prog, atom_row(ones(trap), 1, by_place_, inc_.m0, prog.columns), true);
                traps.push_back(std::move(trap));
                ++added;
            }
        if (added == 0)
            return best;
        ++ctr_trap_rounds;
        ctr_traps += added;
    }
}

// Reads the duals of the solve just finished and tries them as integer weights at several scales,
// keeping the smallest bound that `certified_bound` confirms. It must run before new trap rows are
// added, as `traps` has to match the rows the duals belong to.
std::optional<trap_bound_t> petri_equation_t::trap_bound(const trap_program_t& prog, const std::vector<unsigned>& places,
                                                         const std::vector<char>& bounded,
                                                         const std::vector<std::vector<unsigned>>& traps)
{
    const double* duals = prog.model.dualRowSolution();
    std::vector<double> excess(inc_.places, 0);
    for (std::size_t r = 0; r < place_of_.size(); ++r)
        excess[place_of_[r]] = std::max(0.0, duals[r]);
    // The 1_P part: the weights on the bounded places cover their own tokens besides the dual.
    for (const unsigned p : places)
        excess[p] += 1;
    // No atom rows exist in this program, so the trap duals directly follow those of the places.
    const std::vector<double> trap_duals(duals + place_of_.size(), duals + place_of_.size() + traps.size());
    std::optional<trap_bound_t> best;
    // The scales are tried because the duals are fractions: 1/3 rounds to 0 at scale 1 and to 1 at
    // scale 2, but is exactly 1 at scale 3.
    for (const std::int64_t s : {1, 2, 3, 4, 5, 6, 8, 10, 12, 16, 24, 30, 60, 120, 840, 2520, 27720}) {
        trap_bound_t c = scaled_bound(excess, trap_duals, traps, s, bounded);
        const std::optional<std::uint64_t> b = certified_bound(inc_, places, c);
        if (!b) {
            ++ctr_rejected;
            continue;
        }
        c.bound.bound = *b;
        // On equal bounds the earlier, smaller scale stays.
        if (!best || c.bound.bound < best->bound.bound)
            best = std::move(c);
    }
    return best;
}

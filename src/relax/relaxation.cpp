#include "relax/relaxation.h"

#include "relax/relax_fireable.h"
#include "relax/relax_rational.h"

#include <algorithm>
#include <utility>

namespace {

// A kept invariant is weighed over the target's few places alone (a binary
// search each), so a few thousand cost less than one solver call.
const std::size_t max_kept = 4096;
// Kept refinement certificates are weighed stage by stage.
const std::size_t max_kept_refinements = 1024;
const unsigned max_rounds = 64;

// Work budgets in simplex iterations, scaled by the size (rows plus
// columns) of the marking equation's program, so that an answer is the
// same on every machine and under any load. The first solve starts from no
// basis and decides the target; later ones re-solve from the last basis,
// for the states of the backward search, and must stay cheap. The
// refinement only adds to what the marking equation decides, while the
// searches may decide at once: it gets a small budget for all its solves.
long first_solve_iterations(long size) { return 2 * size + 10000; }
long re_solve_iterations(long size) { return size / 4 + 1000; }
long refinement_iterations(long size) { return size / 4 + 2000; }
const long min_cover_iterations = 1000;
// What a solve costs besides its iterations, in iterations on the same
// program: on a net of 5,600 places and 10,400 transitions a re-solve of
// one or two iterations took about 5 ms, as long as some 400 iterations.
const long solve_overhead_iterations = 384;

typedef __int128 wide_t;

wide_t weigh(const std::vector<std::pair<unsigned, std::int64_t>>& w, const std::vector<std::int64_t>& v)
{
    wide_t sum = 0;
    for (const auto& [p, y] : w)
        sum += wide_t(y) * v[p];
    return sum;
}

// The weight of place p in w (ascending by place), 0 when absent.
std::int64_t weight_of(const std::vector<std::pair<unsigned, std::int64_t>>& w, unsigned p)
{
    const auto it = std::lower_bound(w.begin(), w.end(), p,
                                     [](const std::pair<unsigned, std::int64_t>& e, unsigned q) { return e.first < q; });
    return it != w.end() && it->first == p ? it->second : 0;
}

// The target's weight: its shared place once, each local place once per thread.
wide_t weigh_target(const std::vector<std::pair<unsigned, std::int64_t>>& w, const relax_net_t& net,
                    const relax_target_t& target)
{
    wide_t sum = weight_of(w, net.shared_place(target.shared));
    for (const relax_threads_t& t : target.locals)
        sum += wide_t(weight_of(w, net.local_place(t.local))) * wide_t(t.threads);
    return sum;
}

std::size_t count_allowed(const relax_replay_t& r)
{
    std::size_t n = 0;
    for (char a : r.allowed)
        n += a != 0;
    return n;
}

} // namespace

relaxation_t::relaxation_t(relax_system_t system, bool contract, lp_stop_t stop) : stop_(std::move(stop))
{
    // Each step goes once or a few times over the net's columns.
    const auto step_done = [this] {
        if (stopped())
            throw relax_stopped_t();
    };
    net_ = build_relax_net(std::move(system), stop_);
    step_done();
    m0_ = initial_marking(net_);
    base_ = start_replay(net_);
    relax_stage_t s;
    s.kind = relax_stage_t::unmarked;
    s.places = unmarkable_places(net_, base_.allowed);
    step_done();
    if (!s.places.empty()) {
        const bool ok = apply_stage(net_, m0_, s, base_);
        if (!ok) // cannot happen: the places found are unmarkable by construction
            base_ = start_replay(net_);
        else
            base_stages_.push_back(std::move(s));
    }
    step_done();
    contracted_.chains = contract_chains(net_, contract, stop_);
}

relaxation_t::solver_t& relaxation_t::solver_for(const relax_target_t& target)
{
    if (reduced_holds_shared(contracted_.chains, net_, target.shared))
        return contracted_;
    if (!whole_) {
        whole_ = std::make_unique<solver_t>();
        whole_->chains = contract_chains(net_, false);
    }
    return *whole_;
}

relax_answer_t relaxation_t::query(const relax_target_t& target, bool refine, bool certify, std::uint64_t work_cap)
{
    ++ctr_queries;
    check_within(net_, target);
    relax_answer_t a = by_kept(target, certify);
    if (a.ruled_out) {
        ++ctr_by_kept;
        ++ctr_ruled_out;
        return a;
    }
    if (!certify && by_kept_refinement(target)) {
        ++ctr_by_kept_refinement;
        ++ctr_ruled_out;
        a.ruled_out = true;
        a.by = "kept refinement";
        return a;
    }
    // The dense vectors over all places only for the solver.
    const std::vector<std::int64_t> demand = target_demand(net_, target);
    std::vector<std::int64_t> b(demand);
    for (std::size_t p = 0; p < b.size(); ++p)
        b[p] -= m0_[p];
    solver_t& solver = solver_for(target);
    work_left_ = work_cap;
    const std::uint64_t cut = ctr_cut_by_cap;
    a = by_marking_equation(solver, demand, b);
    if (!a.ruled_out && refine && ctr_cut_by_cap == cut) {
        a = by_refinement(solver, demand, b);
        // A refinement the cap ended says nothing about whether refining pays off.
        ctr_refinements += ctr_cut_by_cap == cut;
        ctr_refined_out += a.ruled_out;
        if (a.ruled_out && &solver == &contracted_)
            keep_refinement(a.certificate.stages);
    }
    ctr_ruled_out += a.ruled_out;
    work_left_ = unlimited_work;
    return a;
}

std::uint64_t relaxation_t::marking_equation_work_bound(const relax_target_t& target)
{
    check_within(net_, target);
    const solver_t& solver = solver_for(target);
    const long size = program_size(solver);
    const long limit = solver.solved_before ? re_solve_iterations(size) : first_solve_iterations(size);
    return static_cast<std::uint64_t>(limit + solve_overhead_iterations) * static_cast<std::uint64_t>(size);
}

long relaxation_t::capped(long limit, long size) const
{
    if (work_left_ == unlimited_work)
        return limit;
    const std::uint64_t iterations = work_left_ / static_cast<std::uint64_t>(std::max(size, 1L));
    if (iterations <= static_cast<std::uint64_t>(solve_overhead_iterations))
        return 0;
    return static_cast<long>(std::min<std::uint64_t>(static_cast<std::uint64_t>(limit), iterations - solve_overhead_iterations));
}

void relaxation_t::charge(long used, long size)
{
    ctr_solver_iterations += static_cast<std::uint64_t>(used);
    const std::uint64_t w = static_cast<std::uint64_t>(used + solve_overhead_iterations) * static_cast<std::uint64_t>(size);
    ctr_solver_work += w;
    if (work_left_ != unlimited_work)
        work_left_ -= std::min(w, work_left_);
}

long relaxation_t::program_size(const solver_t& solver)
{
    // Before its program is built, a bound of its size: a row per place and
    // a column per net column and per row.
    const relax_net_t& n = solver.chains.reduced;
    return solver.lp ? solver.lp->size() : 2 * static_cast<long>(n.places) + static_cast<long>(n.columns.size());
}

bool relaxation_t::query_kept(const relax_target_t& target)
{
    check_within(net_, target);
    if (by_kept(target, false).ruled_out) {
        ++ctr_by_kept;
        return true;
    }
    if (by_kept_refinement(target)) {
        ++ctr_by_kept_refinement;
        return true;
    }
    return false;
}

relax_answer_t relaxation_t::by_kept(const relax_target_t& target, bool certify)
{
    relax_answer_t a;
    // Weights kept from the contracted net leave out the states inside chains.
    const bool inside = !reduced_holds_shared(contracted_.chains, net_, target.shared);
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if ((inside && !it->whole) || weigh_target(it->weights, net_, target) <= it->initial)
            continue;
        // The invariant that ruled a target out last is tried first next
        // time: neighbouring states of a search tend to share one.
        std::rotate(kept_.begin(), it, it + 1);
        a.ruled_out = true;
        a.by = "kept invariant";
        if (certify) {
            const kept_invariant_t& k = kept_.front();
            a.certificate.stages = base_stages_;
            a.certificate.stages.push_back(
                {relax_stage_t::invariant, {},
                 k.whole ? k.weights : *extend_weights(contracted_.chains, net_, k.proposal, base_.allowed, false)});
        }
        return a;
    }
    return a;
}

relax_weights_t relaxation_t::outside_chains(const relax_weights_t& weights) const
{
    relax_weights_t out;
    for (const auto& [p, w] : weights)
        if (contracted_.chains.reduced_place[p] >= 0)
            out.emplace_back(p, w);
    return out;
}

bool relaxation_t::by_kept_refinement(const relax_target_t& target)
{
    if (!reduced_holds_shared(contracted_.chains, net_, target.shared))
        return false;
    for (auto it = kept_refinements_.begin(); it != kept_refinements_.end(); ++it) {
        const auto& stages = it->invariants;
        bool holds = true;
        for (std::size_t i = 0; holds && i < stages.size(); ++i) {
            const wide_t at_target = weigh_target(stages[i].first, net_, target);
            holds = i + 1 < stages.size() ? at_target >= stages[i].second : at_target > stages[i].second;
        }
        if (holds) {
            std::rotate(kept_refinements_.begin(), it, it + 1);
            return true;
        }
    }
    return false;
}

void relaxation_t::keep_refinement(const std::vector<relax_stage_t>& stages)
{
    if (kept_refinements_.size() >= max_kept_refinements)
        return;
    kept_refinement_t k;
    for (const relax_stage_t& s : stages) {
        if (s.kind != relax_stage_t::invariant)
            continue;
        k.invariants.emplace_back(outside_chains(s.weights), weigh(s.weights, m0_));
    }
    kept_refinements_.push_back(std::move(k));
}

bool relaxation_t::apply_proposal(const relax_chains_t& chains, const std::vector<double>& y,
                                  const std::vector<std::int64_t>& demand, relax_replay_t& r,
                                  std::vector<relax_stage_t>& stages, bool progress)
{
    const std::size_t before = count_allowed(r);
    for (auto& w : integer_candidates(y)) {
        // Each candidate is extended and checked over the whole net.
        if (stopped())
            return false;
        std::optional<relax_weights_t> whole = extend_weights(chains, net_, w, r.allowed, progress);
        if (!whole)
            continue;
        relax_stage_t s{relax_stage_t::invariant, {}, std::move(*whole)};
        relax_replay_t next = r;
        if (!apply_stage(net_, demand, s, next))
            continue;
        if (next.ruled_out || (progress && count_allowed(next) < before)) {
            r = std::move(next);
            stages.push_back(std::move(s));
            last_proposal_ = std::move(w);
            return true;
        }
    }
    ++ctr_rejected;
    return false;
}

relax_answer_t relaxation_t::by_marking_equation(solver_t& solver, const std::vector<std::int64_t>& demand,
                                                 const std::vector<std::int64_t>& b)
{
    relax_answer_t a;
    if (!solver.lp)
        solver.lp = std::make_unique<cover_lp_t>(solver.chains.reduced, reduced_allowed(solver.chains, base_.allowed),
                                                 stop_);
    const long size = solver.lp->size();
    lp_work_t work;
    work.limit = capped(solver.solved_before ? re_solve_iterations(size) : first_solve_iterations(size), size);
    if (work.limit == 0) {
        ++ctr_cut_by_cap;
        return a;
    }
    ++ctr_solver_calls;
    solver.solved_before = true;
    const auto y = solver.lp->separate(reduced_vector(solver.chains, b), work);
    charge(work.used, size);
    if (!y)
        return a;
    relax_replay_t r = base_;
    std::vector<relax_stage_t> stages = base_stages_;
    if (!apply_proposal(solver.chains, *y, demand, r, stages, false))
        return a;
    if (kept_.size() < max_kept) {
        const bool whole = &solver != &contracted_;
        const relax_weights_t& w = stages.back().weights;
        kept_.push_back({whole ? w : outside_chains(w), weigh(w, m0_), whole ? relax_weights_t{} : last_proposal_, whole});
    }
    a.ruled_out = true;
    a.by = "marking equation";
    a.certificate.stages = std::move(stages);
    return a;
}

std::optional<std::vector<double>> relaxation_t::support_program(solver_t& solver, const std::vector<char>& allowed,
                                                                 const std::vector<std::int64_t>& rb, lp_work_t& work)
{
    // Every refinement starts from the same allowed columns: that program
    // is kept and re-solved from its last basis; later rounds build theirs.
    if (!solver.support) {
        solver.support = std::make_unique<support_lp_t>(solver.chains.reduced, allowed, stop_);
        solver.support_allowed = allowed;
    }
    if (allowed == solver.support_allowed && solver.support->covers(rb))
        return solver.support->weights(rb, work);
    return support_weights(solver.chains.reduced, allowed, rb, work, stop_);
}

namespace {

// The places that the transitions still allowed can never mark, as a stage
// of the certificate, when there are new ones and the stage holds.
void add_unmarked_stage(const relax_net_t& net, const std::vector<std::int64_t>& demand, relax_replay_t& r,
                        std::vector<relax_stage_t>& stages)
{
    relax_stage_t s{relax_stage_t::unmarked, {}, {}};
    for (unsigned p : unmarkable_places(net, r.allowed))
        if (!r.never_marked[p])
            s.places.push_back(p);
    if (!s.places.empty() && apply_stage(net, demand, s, r))
        stages.push_back(std::move(s));
}

} // namespace

relax_answer_t relaxation_t::by_refinement(solver_t& solver, const std::vector<std::int64_t>& demand,
                                           const std::vector<std::int64_t>& b)
{
    relax_answer_t a;
    relax_replay_t r = base_;
    std::vector<relax_stage_t> stages = base_stages_;
    const relax_chains_t& chains = solver.chains;
    const std::vector<std::int64_t> rb = reduced_vector(chains, b);
    // The marking equation was asked first, so its program is built.
    const long size = solver.lp->size();
    long left = refinement_iterations(size);
    // Every solve takes its iterations from what is left, and at least one.
    auto spend = [this, &left, size](lp_work_t& w) {
        charge(w.used, size);
        left -= std::max<long>(w.used, 1);
    };
    for (unsigned round = 0; round < max_rounds && !r.ruled_out && left > 0; ++round) {
        // Between the solves every round goes over the whole net a few times.
        if (stopped())
            return a;
        lp_work_t support{capped(left, size), 0};
        if (support.limit == 0) {
            ++ctr_cut_by_cap;
            return a;
        }
        ++ctr_solver_calls;
        const auto y = support_program(solver, reduced_allowed(chains, r.allowed), rb, support);
        spend(support);
        if (!y || !apply_proposal(chains, *y, demand, r, stages, true))
            return a;
        if (r.ruled_out)
            break;
        add_unmarked_stage(net_, demand, r, stages);
        if (stopped())
            return a;
        // The marking equation over what is left gets a minimum of its own,
        // as the round's proposal is only useful through it.
        lp_work_t cover{capped(std::max<long>(left, min_cover_iterations), size), 0};
        if (cover.limit == 0) {
            ++ctr_cut_by_cap;
            return a;
        }
        cover_lp_t lp(chains.reduced, reduced_allowed(chains, r.allowed), stop_);
        ++ctr_solver_calls;
        const auto z = lp.separate(rb, cover);
        spend(cover);
        if (z)
            apply_proposal(chains, *z, demand, r, stages, false);
    }
    if (!r.ruled_out)
        return a;
    a.ruled_out = true;
    a.by = "refinement";
    a.certificate.stages = std::move(stages);
    return a;
}

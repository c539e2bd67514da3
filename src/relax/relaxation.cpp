#include "relax/relaxation.h"

#include "relax/relax_fireable.h"
#include "relax/relax_rational.h"

#include <algorithm>
#include <chrono>

namespace {

// A kept invariant is weighed over the target's few places alone (a binary
// search each), so a few thousand cost less than one solver call.
const std::size_t max_kept = 4096;
const unsigned max_rounds = 64;
// The refinement gives up after this long (it only adds to what the
// marking equation decides, and the searches may decide at once).
const double refinement_seconds = 0.05;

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
    for (unsigned l : target.locals)
        sum += weight_of(w, net.local_place(l));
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

relaxation_t::relaxation_t(const relax_system_t& system) : net_(build_relax_net(system))
{
    m0_ = initial_marking(net_);
    base_ = start_replay(net_);
    relax_stage_t s;
    s.kind = relax_stage_t::unmarked;
    s.places = unmarkable_places(net_, base_.allowed);
    if (!s.places.empty()) {
        const bool ok = apply_stage(net_, m0_, s, base_);
        if (!ok) // cannot happen: the places found are unmarkable by construction
            base_ = start_replay(net_);
        else
            base_stages_.push_back(std::move(s));
    }
}

relax_answer_t relaxation_t::query(const relax_target_t& target, bool refine)
{
    ++ctr_queries;
    check_within(net_, target);
    relax_answer_t a = by_kept(target);
    if (a.ruled_out) {
        ++ctr_by_kept;
        ++ctr_ruled_out;
        return a;
    }
    // The dense vectors over all places only for the solver.
    const std::vector<std::int64_t> demand = target_demand(net_, target);
    std::vector<std::int64_t> b(demand);
    for (std::size_t p = 0; p < b.size(); ++p)
        b[p] -= m0_[p];
    a = by_marking_equation(demand, b);
    if (!a.ruled_out && refine)
        a = by_refinement(demand, b);
    ctr_ruled_out += a.ruled_out;
    return a;
}

bool relaxation_t::query_kept(const relax_target_t& target)
{
    check_within(net_, target);
    return by_kept(target).ruled_out;
}

relax_answer_t relaxation_t::by_kept(const relax_target_t& target)
{
    relax_answer_t a;
    for (auto it = kept_.begin(); it != kept_.end(); ++it)
        if (weigh_target(it->weights, net_, target) > it->initial) {
            // The invariant that ruled a target out last is tried first next
            // time: neighbouring states of a search tend to share one.
            std::rotate(kept_.begin(), it, it + 1);
            a.ruled_out = true;
            a.by = "kept invariant";
            a.certificate.stages = base_stages_;
            a.certificate.stages.push_back({relax_stage_t::invariant, {}, kept_.front().weights});
            return a;
        }
    return a;
}

bool relaxation_t::apply_proposal(const std::vector<double>& y, const std::vector<std::int64_t>& demand,
                                  relax_replay_t& r, std::vector<relax_stage_t>& stages, bool progress)
{
    const std::size_t before = count_allowed(r);
    for (auto& w : integer_candidates(y)) {
        relax_stage_t s{relax_stage_t::invariant, {}, std::move(w)};
        relax_replay_t next = r;
        if (!apply_stage(net_, demand, s, next))
            continue;
        if (next.ruled_out || (progress && count_allowed(next) < before)) {
            r = std::move(next);
            stages.push_back(std::move(s));
            return true;
        }
    }
    ++ctr_rejected;
    return false;
}

relax_answer_t relaxation_t::by_marking_equation(const std::vector<std::int64_t>& demand,
                                                 const std::vector<std::int64_t>& b)
{
    relax_answer_t a;
    if (!lp_)
        lp_ = std::make_unique<cover_lp_t>(net_, base_.allowed);
    ++ctr_solver_calls;
    const auto y = lp_->separate(b);
    if (!y)
        return a;
    relax_replay_t r = base_;
    std::vector<relax_stage_t> stages = base_stages_;
    if (!apply_proposal(*y, demand, r, stages, false))
        return a;
    if (kept_.size() < max_kept)
        kept_.push_back({stages.back().weights, weigh(stages.back().weights, m0_)});
    a.ruled_out = true;
    a.by = "marking equation";
    a.certificate.stages = std::move(stages);
    return a;
}

relax_answer_t relaxation_t::by_refinement(const std::vector<std::int64_t>& demand, const std::vector<std::int64_t>& b)
{
    relax_answer_t a;
    relax_replay_t r = base_;
    std::vector<relax_stage_t> stages = base_stages_;
    const auto start = std::chrono::steady_clock::now();
    auto left = [&start] {
        return refinement_seconds - std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (unsigned round = 0; round < max_rounds && !r.ruled_out && left() > 0; ++round) {
        ++ctr_solver_calls;
        const auto y = support_weights(net_, r.allowed, b, left());
        if (!y || !apply_proposal(*y, demand, r, stages, true))
            return a;
        if (r.ruled_out)
            break;
        relax_stage_t s{relax_stage_t::unmarked, {}, {}};
        for (unsigned p : unmarkable_places(net_, r.allowed))
            if (!r.never_marked[p])
                s.places.push_back(p);
        if (!s.places.empty() && apply_stage(net_, demand, s, r))
            stages.push_back(std::move(s));
        cover_lp_t lp(net_, r.allowed);
        ++ctr_solver_calls;
        if (const auto z = lp.separate(b, std::max(left(), 0.1)))
            apply_proposal(*z, demand, r, stages, false);
    }
    if (!r.ruled_out)
        return a;
    a.ruled_out = true;
    a.by = "refinement";
    a.certificate.stages = std::move(stages);
    return a;
}

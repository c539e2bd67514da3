#include "evidence/backward_certificate.h"

#include "evidence/concrete_step.h"
#include "evidence/locals.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <utility>

namespace {

// The basis by shared state, for "does a basis state lie below x?".
class basis_index
{
public:
    void add(const global_state_t& s) { by_shared_[s.shared].push_back({locals_signature(s.locals), &s.locals}); }

    bool below(const global_state_t& x) const
    {
        const auto it = by_shared_.find(x.shared);
        if (it == by_shared_.end())
            return false;
        const std::uint64_t sig = locals_signature(x.locals);
        return std::any_of(it->second.begin(), it->second.end(), [&](const entry_t& b) {
            return (b.signature & ~sig) == 0 && locals_within(*b.locals, x.locals);
        });
    }

private:
    struct entry_t {
        std::uint64_t signature;
        const thread_counts* locals;
    };
    std::unordered_map<unsigned, std::vector<entry_t>> by_shared_;
};

// The predecessors of the basis that lie above no basis state, following
// those at transit shared states through (as deep as the checker allows).
// False when a state met lies below an initial state or a transit chain is
// too deep.
bool collect_holes(const tts_system_t& sys, const witness_problem_t& problem, const witness_t& w,
                   const basis_index& index, std::set<global_state_t, state_less>& holes,
                   const std::function<bool()>& stop)
{
    std::vector<char> transit(sys.S, 0);
    for (unsigned s : w.transit)
        transit[s] = 1;
    std::unordered_map<unsigned, std::vector<const tts_transition_t*>> into;
    for (const tts_transition_t& t : sys.transitions)
        into[t.s2].push_back(&t);
    std::vector<std::pair<global_state_t, std::size_t>> work;
    for (const global_state_t& b : w.basis)
        work.emplace_back(b, 0);
    std::vector<global_state_t> preds;
    std::set<global_state_t, state_less> followed; // transit states already on the work list once
    for (std::size_t n = 0; !work.empty(); ++n) {
        if (n % 4096 == 0 && stop())
            return false;
        const auto [x, depth] = std::move(work.back());
        work.pop_back();
        const auto in = into.find(x.shared);
        if (in == into.end())
            continue;
        for (const tts_transition_t* t : in->second) {
            minimal_predecessors(*t, x, preds);
            for (global_state_t& c : preds) {
                if (index.below(c))
                    continue;
                if (below_initial(c, problem))
                    return false;
                if (!transit[c.shared]) {
                    holes.insert(std::move(c));
                    continue;
                }
                if (depth + 1 > w.transit.size())
                    return false;
                if (followed.insert(c).second)
                    work.emplace_back(std::move(c), depth + 1);
            }
        }
    }
    return true;
}

// Whether the invariant stages of `stages` also rule out `x` as the
// target: each weighs it at least as much as the initial state, and the last
// one more. (The unmarked stages do not depend on the target.) Only a
// proposal: the checker decides.
bool weighs_out(const std::vector<witness_relax_stage_t>& stages, const global_state_t& x,
                const witness_problem_t& problem)
{
    if (stages.empty() || !stages.back().invariant)
        return false;
    for (const witness_relax_stage_t& st : stages) {
        if (!st.invariant)
            continue;
        __int128 at_x = 0, at_initial = 0;
        for (const auto& [place, weight] : st.weights) {
            if (!place.local) {
                at_x += place.index == x.shared ? weight : 0;
                at_initial += place.index == problem.i_shared ? weight : 0;
                continue;
            }
            at_x += static_cast<__int128>(weight) * static_cast<__int128>(x.locals.count(place.index));
            at_initial += problem.single && place.index == problem.i_local ? weight : 0;
        }
        if (at_x < at_initial || (&st == &stages.back() && at_x == at_initial))
            return false;
    }
    return true;
}

} // namespace

std::optional<witness_t> backward_certificate(const tts_system_t& sys, const witness_problem_t& problem,
                                              const evidence_handover_t& engines, const rule_out_t& rule_out,
                                              const std::function<bool()>& stop)
{
    if (engines.backward_states.empty())
        return std::nullopt;
    witness_t w;
    w.problem = problem;
    w.verdict = witness_verdict_t::safe;
    for (const global_state_t& x : engines.backward_states)
        if (within_system(sys, x))
            w.basis.push_back(x);
    for (unsigned s : engines.transit)
        if (s < sys.S)
            w.transit.push_back(s);
    if (std::none_of(w.basis.begin(), w.basis.end(), [&](const global_state_t& b) {
            return b.shared == problem.target.shared && locals_within(b.locals, problem.target.locals);
        }))
        w.basis.push_back(problem.target);
    basis_index index; // points into the basis, which is complete now
    for (const global_state_t& b : w.basis) {
        if (below_initial(b, problem))
            return std::nullopt;
        index.add(b);
    }
    std::set<global_state_t, state_less> holes;
    if (!collect_holes(sys, problem, w, index, holes, stop))
        return std::nullopt;
    // A hole joins the first group whose stages rule it out too (the most
    // recent first: neighbouring holes tend to share one), otherwise the
    // relaxation is asked and its certificate starts a new group.
    for (const global_state_t& h : holes) {
        if (stop())
            return std::nullopt;
        auto group = std::find_if(w.ruled.rbegin(), w.ruled.rend(),
                                  [&](const witness_ruled_t& r) { return weighs_out(r.stages, h, problem); });
        if (group == w.ruled.rend()) {
            std::optional<std::vector<witness_relax_stage_t>> stages = rule_out(h);
            if (!stages)
                return std::nullopt;
            w.ruled.push_back({std::move(*stages), {}});
            group = w.ruled.rbegin();
        }
        group->states.push_back(h);
    }
    return w;
}

/*
 * Turns reached omega states into an invariant by closing them under the system's transitions. The
 * states are first cut down to the system's own locals, then a growing list is worked through:
 * each state is tested against the target and fired, and successors not yet covered are appended.
 * Finally the states that lie below others are dropped and the rest sorted. Comparisons and firing
 * rely on the unbounded locals being in ascending order.
 */
#include "evidence/omega_invariant.h"

#include "evidence/locals.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace {

// Below `b` when every state below `a` is.
bool omega_within(const path_state_t& a, const path_state_t& b)
{
    // An unbounded local of `a` must be unbounded in `b` too, as no finite count could bound it.
    if (a.shared != b.shared ||
        !std::includes(b.unbounded.begin(), b.unbounded.end(), a.unbounded.begin(), a.unbounded.end()))
        return false;
    // A bounded count fits under an unbounded local whatever its size: five threads in local 3 lie
    // below a `b` with 3 unbounded.
    for (const thread_count_t& e : a.bounded)
        if (!std::binary_search(b.unbounded.begin(), b.unbounded.end(), e.local) && b.bounded.count(e.local) < e.count)
            return false;
    return true;
}

// The largest successor of the states below `g` under `t`.
std::optional<path_state_t> omega_fire(const tts_transition_t& t, const path_state_t& g)
{
    if (g.shared != t.s1)
        return std::nullopt;
    // Both facts about l1 are taken from g, because the broadcast case empties l1 in h before it
    // uses them.
    const bool l1_unbounded = std::binary_search(g.unbounded.begin(), g.unbounded.end(), t.l1);
    const std::uint64_t l1_count = g.bounded.count(t.l1);
    path_state_t h{t.s2, g.bounded, g.unbounded, -1};
    auto unbounded = [&](unsigned l) { return std::binary_search(h.unbounded.begin(), h.unbounded.end(), l); };
    // Threads joining an unbounded local change nothing, so no count is recorded for them.
    auto add = [&](unsigned l, std::uint64_t n) {
        if (!unbounded(l))
            h.bounded.add(l, n);
    };
    switch (t.kind) {
    case move_kind_t::thread:
    case move_kind_t::spawn:
        if (!l1_unbounded && l1_count == 0)
            return std::nullopt;
        // Taking one thread from an unbounded l1 leaves arbitrarily many, so only a bounded count
        // drops. A spawn keeps its parent in l1.
        if (t.kind == move_kind_t::thread && !l1_unbounded)
            h.bounded.remove(t.l1);
        add(t.l2, 1);
        break;
    case move_kind_t::broadcast:
        if (t.l1 == t.l2)
            break;
        h.bounded.remove_all(t.l1);
        // The unbounded mark moves from l1 to l2 and absorbs any count there: with 1 unbounded and
        // three threads in 2, a broadcast from 1 to 2 leaves 2 unbounded and no bounded threads.
        if (l1_unbounded) {
            h.unbounded.erase(std::lower_bound(h.unbounded.begin(), h.unbounded.end(), t.l1));
            if (!unbounded(t.l2))
                h.unbounded.insert(std::upper_bound(h.unbounded.begin(), h.unbounded.end(), t.l2), t.l2);
            h.bounded.remove_all(t.l2);
        }
        add(t.l2, l1_count);
        break;
    }
    return h;
}

// The omega states collected so far, each listed under its shared state.
struct omega_states_t {
    std::vector<path_state_t> states;
    std::unordered_map<unsigned, std::vector<std::size_t>> by_shared;

    bool covered(const path_state_t& h) const
    {
        // Only states with the same shared state can cover h, so the others are not compared.
        const auto it = by_shared.find(h.shared);
        return it != by_shared.end() && std::any_of(it->second.begin(), it->second.end(),
                                                    [&](std::size_t i) { return omega_within(h, states[i]); });
    }

    void keep(path_state_t h)
    {
        // The index is noted before the push, when the size equals the position the state will
        // take.
        by_shared[h.shared].push_back(states.size());
        states.push_back(std::move(h));
    }
};

// The reached states in the system's terms (without the engine's spawn
// pool, a local beyond the system's), or nothing when one lies on a shared
// state outside it.
std::optional<omega_states_t> system_states(const tts_system_t& sys, const std::vector<path_state_t>& reached)
{
    omega_states_t out;
    for (const path_state_t& x : reached) {
        if (x.shared >= sys.S)
            return std::nullopt;
        path_state_t g{x.shared, {}, {}, -1};
        for (const thread_count_t& e : x.bounded)
            if (e.local < sys.L)
                g.bounded.add(e.local, e.count);
        // Filtering keeps the ascending order that the binary searches need.
        for (unsigned l : x.unbounded)
            if (l < sys.L)
                g.unbounded.push_back(l);
        out.keep(std::move(g));
    }
    return out;
}

// Closes `c` under the transitions of `sys`; false when a state covers the
// target, the closure grows beyond its limit, or on `stop`.
bool close_under_successors(omega_states_t& c, const tts_system_t& sys, const witness_problem_t& p,
                            const std::function<bool()>& stop)
{
    // With nothing unbounded, the target can be compared by omega_within: it lies within a state
    // exactly when that state covers it.
    const path_state_t target{p.target.shared, p.target.locals, {}, -1};
    std::unordered_map<unsigned, std::vector<const tts_transition_t*>> from_shared;
    for (const tts_transition_t& t : sys.transitions)
        from_shared[t.s1].push_back(&t);
    // The limit is fixed from the initial size, before the closure grows: 1000 reached states
    // allow 150000.
    const std::size_t limit = 50 * c.states.size() + 100000;
    // New states are appended to the list being walked, so they get the same target test and are
    // fired in turn. States are accessed by index because an append may move them.
    for (std::size_t i = 0; i < c.states.size(); ++i) {
        if (i % 256 == 0 && stop())
            return false;
        if (omega_within(target, c.states[i]) || c.states.size() > limit)
            return false;
        const auto out = from_shared.find(c.states[i].shared);
        if (out == from_shared.end())
            continue;
        for (const tts_transition_t* t : out->second) {
            std::optional<path_state_t> h = omega_fire(*t, c.states[i]);
            // A covered successor can be dropped: whatever it leads to lies below what the state
            // covering it leads to.
            if (h && !c.covered(*h))
                c.keep(std::move(*h));
        }
    }
    return true;
}

// The invariant witness of the largest states of `c` (the rest lie below
// them), sorted.
witness_t largest_states(const omega_states_t& c, const witness_problem_t& p)
{
    witness_t w;
    w.problem = p;
    w.verdict = witness_verdict_t::safe;
    w.has_invariant = true;
    for (const auto& [shared, members] : c.by_shared)
        for (std::size_t i : members) {
            // Of states that lie within each other, the one with the lowest index stays: if 4 and
            // 9 are equal, 9 is dropped because 4 < 9, and 4 is kept.
            const bool below_other = std::any_of(members.begin(), members.end(), [&](std::size_t j) {
                return j != i && omega_within(c.states[i], c.states[j]) &&
                       (!omega_within(c.states[j], c.states[i]) || j < i);
            });
            if (!below_other)
                w.invariant.push_back({{c.states[i].shared, c.states[i].bounded}, c.states[i].unbounded});
        }
    // The map's iteration order is unspecified, so sorting is what makes the listing reproducible.
    std::sort(w.invariant.begin(), w.invariant.end(), [](const omega_state_t& a, const omega_state_t& b) {
        if (a.state.shared != b.state.shared)
            return a.state.shared < b.state.shared;
        return a.state.locals != b.state.locals ? a.state.locals < b.state.locals : a.unbounded < b.unbounded;
    });
    return w;
}

} // namespace

std::optional<witness_t> forward_invariant(const tts_system_t& sys, const witness_problem_t& p,
                                           const std::vector<path_state_t>& reached, const std::function<bool()>& stop)
{
    std::optional<omega_states_t> states = system_states(sys, reached);
    // Both steps must succeed; a partly closed set is discarded, never returned as an invariant.
    if (!states || !close_under_successors(*states, sys, p, stop))
        return std::nullopt;
    return largest_states(*states, p);
}

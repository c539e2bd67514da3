/*
 * Replays the stages of a certificate against a transition system to show that targets cannot be
 * covered. check_stages starts with every transition allowed and no place known to be empty, and
 * passes one allowed_t through the stages in order. A stage either adds places that stay empty or
 * finds transitions that lower a weighted sum, and both kinds strike transitions out for the
 * stages after. The final stage must weigh each target above the initial state. An empty result
 * means the certificate holds.
 */
#include "check/relaxation_check.h"

#include <cstdint>
#include <vector>

namespace {

// Weights are 64-bit, so differences of a few of them fit in 128 bits untested; the target's sum,
// which multiplies by thread counts, is checked for overflow.
typedef __int128 big_t;

// Which transitions a run covering the target may still fire, and which
// places it never marks.
struct allowed_t {
    // Stages only narrow this: `fires` and `moves` go from 1 to 0 and never back, and a transition
    // that may not fire may not move threads either.
    std::vector<char> fires;  // per transition
    std::vector<char> moves;  // per transition: a broadcast may move threads
    std::vector<char> empty_shared, empty_local;
};

bool in_range(const tts_system_t& sys, const witness_place_t& p)
{
    return p.local ? p.index < sys.L : p.index < sys.S;
}

// The new places are judged together with those already empty: an allowed transition that would
// fill one must itself need one of them. With shared 2 unmarked, a thread transition from 1|0 to
// 2|3 is refused unless shared 1 or local 0 is in the set too. `a` changes only after the whole
// stage has passed.
std::string check_unmarked(const tts_system_t& sys, const witness_problem_t& prob, const witness_relax_stage_t& st,
                           allowed_t& a)
{
    std::vector<char> es = a.empty_shared, el = a.empty_local;
    for (const witness_place_t& p : st.unmarked) {
        if (!in_range(sys, p))
            return "an unmarked place is outside the system";
        (p.local ? el : es)[p.index] = 1;
    }
    if (es[prob.i_shared] || el[prob.i_local])
        return "an unmarked stage names a place of the initial state";
    for (std::size_t i = 0; i < sys.transitions.size(); ++i) {
        const tts_transition_t& t = sys.transitions[i];
        if (!a.fires[i])
            continue;
        const bool needs_shared = es[t.s1];
        // A broadcast needs only its shared state s1 to fire, so an empty l1 excuses the move of
        // threads into l2 but not the marking of s2.
        if (t.kind == move_kind_t::broadcast) {
            if (es[t.s2] && !needs_shared)
                return "line " + std::to_string(t.line) + " marks an unmarked shared state";
            if (a.moves[i] && t.l1 != t.l2 && el[t.l2] && !needs_shared && !el[t.l1])
                return "line " + std::to_string(t.line) + " moves threads into an unmarked local";
            continue;
        }
        if ((es[t.s2] || el[t.l2]) && !needs_shared && !el[t.l1])
            return "line " + std::to_string(t.line) + " marks an unmarked place";
    }
    for (std::size_t i = 0; i < sys.transitions.size(); ++i) {
        const tts_transition_t& t = sys.transitions[i];
        const bool broadcast = t.kind == move_kind_t::broadcast;
        if (es[t.s1] || (!broadcast && el[t.l1]))
            a.fires[i] = a.moves[i] = 0;
        // The broadcast may still change the shared state, but l1 has no thread for it to move.
        if (broadcast && el[t.l1])
            a.moves[i] = 0;
    }
    a.empty_shared = std::move(es);
    a.empty_local = std::move(el);
    return "";
}

// The weights of one invariant stage, dense.
struct weights_t {
    std::vector<std::int64_t> shared, local;
    big_t of(bool local_place, unsigned i) const { return local_place ? local[i] : shared[i]; }
};

std::string read_weights(const tts_system_t& sys, const witness_relax_stage_t& st, weights_t& y)
{
    y.shared.assign(sys.S, 0);
    y.local.assign(sys.L, 0);
    for (const auto& [p, w] : st.weights) {
        if (!in_range(sys, p))
            return "a weighed place is outside the system";
        std::int64_t& slot = (p.local ? y.local : y.shared)[p.index];
        // Zero stands for a place not weighed yet, which works because weights of zero or less are
        // refused.
        if (slot != 0 || w <= 0)
            return "a place is weighed twice or not positively";
        slot = w;
    }
    return "";
}

// Adds `v` to `sum`; false on overflow.
bool add(big_t& sum, big_t v) { return !__builtin_add_overflow(sum, v, &sum); }

// Without `single` the initial local is left out, since check_invariant_stage has already insisted
// that it weighs nothing.
big_t initial_weight(const weights_t& y, const witness_problem_t& prob)
{
    return y.of(false, prob.i_shared) + (prob.single ? y.of(true, prob.i_local) : 0);
}

// The weight of `target`; false when it has a local outside the system or
// overflows.
bool target_weight(const tts_system_t& sys, const weights_t& y, const global_state_t& target, big_t& at_target)
{
    if (target.shared >= sys.S)
        return false;
    at_target = y.of(false, target.shared);
    for (const thread_count_t& e : target.locals) {
        big_t weight = 0;
        if (e.local >= sys.L || __builtin_mul_overflow(y.of(true, e.local), static_cast<big_t>(e.count), &weight) ||
            !add(at_target, weight))
            return false;
    }
    return true;
}

// Checks an invariant stage against every transition still allowed and
// narrows the allowed ones, assuming that every target weighs at least the
// initial state (the caller checks that with the weights left in `y`).
std::string check_invariant_stage(const tts_system_t& sys, const witness_problem_t& prob,
                                  const witness_relax_stage_t& st, allowed_t& a, weights_t& y)
{
    if (std::string why = read_weights(sys, st, y); !why.empty())
        return why;
    if (!prob.single && y.local[prob.i_local] != 0)
        return "the initial local holds any number of threads but is weighed";
    const std::size_t n = sys.transitions.size();
    std::vector<char> lowers(n, 0), lowers_amount(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const tts_transition_t& t = sys.transitions[i];
        if (!a.fires[i])
            continue;
        // With weights 3 for shared 1, 1 for shared 0 and 2 for local 2, a thread transition from
        // 1|0 to 0|2 changes the sum by (1 - 3) + (2 - 0) = 0 and stays allowed; one from 1|2 to
        // 0|2 gives -2 and is struck out below.
        big_t change = y.of(false, t.s2) - y.of(false, t.s1);
        if (t.kind == move_kind_t::thread)
            change += y.of(true, t.l2) - y.of(true, t.l1);
        // A spawn keeps the thread at l1, so only the new one at l2 counts.
        if (t.kind == move_kind_t::spawn)
            change += y.of(true, t.l2);
        if (change > 0)
            return "line " + std::to_string(t.line) + " increases the weights";
        lowers[i] = change < 0;
        if (t.kind == move_kind_t::broadcast && a.moves[i] && t.l1 != t.l2) {
            // The number of threads moved is open, so the weight per thread must not rise by
            // itself; a drop in the shared weight cannot make up for it. A fall forbids only the
            // move, not the shared change.
            const big_t per_thread = y.of(true, t.l2) - y.of(true, t.l1);
            if (per_thread > 0)
                return "line " + std::to_string(t.line) + " increases the weights by the threads it moves";
            lowers_amount[i] = per_thread < 0;
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (lowers[i])
            a.fires[i] = a.moves[i] = 0;
        if (lowers_amount[i])
            a.moves[i] = 0;
    }
    return "";
}

// Replays the stages once for all targets. The narrowing of every stage
// holds for a target that each invariant stage weighs at least as much as
// the initial state; the target is ruled out when the last stage weighs it
// more. With `strict`, no earlier stage may already weigh it more.
std::string check_stages(const tts_system_t& sys, const witness_problem_t& prob,
                         const std::vector<witness_relax_stage_t>& stages, const std::vector<global_state_t>& targets,
                         bool strict, const stop_fn_t& stop)
{
    // A stage goes through every transition once; a target through its threads.
    stop_poll_t poll(stop);
    if (prob.i_shared >= sys.S || prob.i_local >= sys.L)
        return "the problem is outside the system";
    for (const global_state_t& target : targets)
        if (target.shared >= sys.S)
            return "the problem is outside the system";
    allowed_t a;
    a.fires.assign(sys.transitions.size(), 1);
    a.moves.assign(sys.transitions.size(), 1);
    a.empty_shared.assign(sys.S, 0);
    a.empty_local.assign(sys.L, 0);
    for (std::size_t k = 0; k < stages.size(); ++k) {
        const witness_relax_stage_t& st = stages[k];
        poll.tick(1 + sys.transitions.size() + st.unmarked.size() + st.weights.size());
        const std::string at = "relaxation stage " + std::to_string(k + 1) + ": ";
        if (!st.invariant) {
            if (std::string why = check_unmarked(sys, prob, st, a); !why.empty())
                return at + why;
            continue;
        }
        weights_t y;
        if (std::string why = check_invariant_stage(sys, prob, st, a, y); !why.empty())
            return at + why;
        const big_t at_initial = initial_weight(y, prob);
        const bool last = k + 1 == stages.size();
        for (const global_state_t& target : targets) {
            poll.tick(1 + target.locals.size() / 64);
            big_t at_target = 0;
            if (!target_weight(sys, y, target, at_target))
                return at + "the target " + state_text(target) + " cannot be weighed";
            // Transitions were struck out on the assumption that no target weighs less than the
            // start, so this must hold for each target before the next stage uses `a`.
            if (at_target < at_initial)
                return at + "an invariant stage weighs the target " + state_text(target) +
                       " below the initial state";
            if (last && at_target == at_initial)
                return "no stage weighs the target " + state_text(target) + " above the initial state";
            if (!last && strict && at_target > at_initial)
                return "a stage follows the one that rules the target out";
        }
    }
    // Targets are weighed only at invariant stages, so a list that is empty or ends in an unmarked
    // stage has not put any target above the start.
    if (stages.empty() || !stages.back().invariant)
        return "no stage weighs the target above the initial state";
    return "";
}

} // namespace

std::string check_relaxation(const tts_system_t& sys, const witness_t& w, const stop_fn_t& stop)
{
    return check_stages(sys, w.problem, w.relaxation, {w.problem.target}, true, stop);
}

// Not strict, since one of several states may already weigh more than the start at an earlier
// stage while the others still need the later ones.
std::string check_ruled_out(const tts_system_t& sys, const witness_problem_t& initial,
                            const std::vector<witness_relax_stage_t>& stages,
                            const std::vector<global_state_t>& states, const stop_fn_t& stop)
{
    return check_stages(sys, initial, stages, states, false, stop);
}

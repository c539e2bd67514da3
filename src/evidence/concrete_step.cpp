/*
 * Fires single transitions on thread counts per local and inverts them. Forwards, the shared state
 * and the source local are checked first, then the counts are edited by move kind. Backwards, the
 * covered state's counts are edited the other way round, which gives several results when a
 * broadcast could have gathered threads in different ways.
 */
#include "evidence/concrete_step.h"

#include "evidence/locals.h"

#include <algorithm>
#include <utility>

std::optional<global_state_t> concrete_successor(const tts_transition_t& t, const global_state_t& c)
{
    if (c.shared != t.s1)
        return std::nullopt;
    // A broadcast is enabled even with nobody in l1 and then moves zero threads.
    if (t.kind != move_kind_t::broadcast && !c.locals.contains(t.l1))
        return std::nullopt;
    global_state_t d{t.s2, c.locals};
    auto& v = d.locals;
    switch (t.kind) {
    case move_kind_t::thread:
        v = locals_moved(std::move(v), t.l1, t.l2, 1);
        break;
    case move_kind_t::spawn:
        v.add(t.l2);
        break;
    case move_kind_t::broadcast:
        v = locals_moved(std::move(v), t.l1, t.l2, v.count(t.l1));
        break;
    }
    return d;
}

bool within_system(const tts_system_t& sys, const global_state_t& x)
{
    return x.shared < sys.S &&
           std::all_of(x.locals.begin(), x.locals.end(), [&](const thread_count_t& e) { return e.local < sys.L; });
}

bool below_initial(const global_state_t& s, const witness_problem_t& p)
{
    if (s.shared != p.i_shared || (p.single && s.locals.size() > 1))
        return false;
    return s.locals.count(p.i_local) == s.locals.size();
}

void minimal_predecessors(const tts_transition_t& t, const global_state_t& covered, std::vector<global_state_t>& out)
{
    // Nothing here compares covered.shared with t.s2, so the caller has to pick transitions that
    // end in the covered shared state.
    out.clear();
    const thread_counts& v = covered.locals;
    thread_counts base = v;
    switch (t.kind) {
    case move_kind_t::thread: // the moving thread came from l1; it may supply an l2
        base.remove(t.l2);
        base.add(t.l1);
        out.push_back({t.s1, base});
        break;
    case move_kind_t::spawn: // the new thread may supply an l2; the parent sits in l1
        base.remove(t.l2);
        if (!base.contains(t.l1))
            base.add(t.l1);
        out.push_back({t.s1, base});
        break;
    case move_kind_t::broadcast:
        if (t.l1 == t.l2) {
            out.push_back({t.s1, base});
            break;
        }
        if (v.contains(t.l1))
            break; // nobody stays in l1 after the broadcast
        // Any j of the m threads in l2 may have come from l1: m = 2 gives three predecessors with
        // equal thread totals, so none lies below another.
        for (std::uint64_t j = 0, m = v.count(t.l2); j <= m; ++j)
            out.push_back({t.s1, locals_moved(v, t.l2, t.l1, j)});
        break;
    }
}

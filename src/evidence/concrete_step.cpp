/*
 * Steps a concrete state through one transition: forwards by editing a copy of its sorted locals,
 * backwards by undoing that edit on the locals to be covered. The backward direction doesn't look
 * at the covered state's shared state, so the caller must match it against s2 first.
 */
#include "evidence/concrete_step.h"

#include "evidence/locals.h"

#include <algorithm>
#include <utility>

std::optional<global_state_t> concrete_successor(const tts_transition_t& t, const global_state_t& c)
{
    if (c.shared != t.s1)
        return std::nullopt;
    // A broadcast can fire with nobody in l1; the other kinds need a thread there.
    if (t.kind != move_kind_t::broadcast && !std::binary_search(c.locals.begin(), c.locals.end(), t.l1))
        return std::nullopt;
    global_state_t d{t.s2, c.locals};
    auto& v = d.locals;
    switch (t.kind) {
    case move_kind_t::thread:
        v = locals_moved(std::move(v), t.l1, t.l2, 1);
        break;
    case move_kind_t::spawn:
        v.insert(std::upper_bound(v.begin(), v.end(), t.l2), t.l2);
        break;
    case move_kind_t::broadcast:
        v = locals_moved(std::move(v), t.l1, t.l2, locals_count(v, t.l1));
        break;
    }
    return d;
}

bool within_system(const tts_system_t& sys, const global_state_t& x)
{
    return x.shared < sys.S && std::all_of(x.locals.begin(), x.locals.end(), [&](unsigned l) { return l < sys.L; });
}

bool below_initial(const global_state_t& s, const witness_problem_t& p)
{
    if (s.shared != p.i_shared || (p.single && s.locals.size() > 1))
        return false;
    return std::all_of(s.locals.begin(), s.locals.end(), [&](unsigned l) { return l == p.i_local; });
}

void minimal_predecessors(const tts_transition_t& t, const global_state_t& covered, std::vector<global_state_t>& out)
{
    out.clear();
    const std::vector<unsigned>& v = covered.locals;
    std::vector<unsigned> base = v;
    auto add = [&](unsigned l) { base.insert(std::upper_bound(base.begin(), base.end(), l), l); };
    auto drop = [&](unsigned l) {
        const auto it = std::lower_bound(base.begin(), base.end(), l);
        if (it != base.end() && *it == l)
            base.erase(it);
    };
    switch (t.kind) {
    case move_kind_t::thread: // the moving thread came from l1; it may supply an l2
        // For a move from 1 to 2, covering {2, 3} needs {1, 3}. Covering {3} needs {1, 3} as well,
        // one thread more than the covered state has.
        drop(t.l2);
        add(t.l1);
        out.push_back({t.s1, base});
        break;
    case move_kind_t::spawn: // the new thread may supply an l2; the parent sits in l1
        drop(t.l2);
        // Tested after the drop: with l1 == l2 == 1 and locals {1}, the drop leaves nobody, so the
        // parent must be added back.
        if (!std::binary_search(base.begin(), base.end(), t.l1))
            add(t.l1);
        out.push_back({t.s1, base});
        break;
    case move_kind_t::broadcast:
        if (t.l1 == t.l2) {
            out.push_back({t.s1, base});
            break;
        }
        if (std::binary_search(v.begin(), v.end(), t.l1))
            break; // nobody stays in l1 after the broadcast
        // Of the m threads in l2, j came from l1 and the rest were there already: {2, 2} under a
        // broadcast from 1 to 2 gives {2, 2}, {1, 2} and {1, 1}.
        for (std::size_t j = 0, m = locals_count(v, t.l2); j <= m; ++j)
            out.push_back({t.s1, locals_moved(v, t.l2, t.l1, j)});
        break;
    }
}

#include "forward/forward_runs.h"

#include <cassert>

namespace {

// The one move out of the pass-through shared state q when it is the
// thread move (from -> to), or null.
const succ_t* same_thread_move(const Net& model, unsigned q, unsigned from, unsigned to)
{
    const Net::succ_group_t moves = model.thread_succ.of(q);
    if (moves.size() != 1 || !model.bcast_by_source_shared.of(q).empty())
        return nullptr;
    const succ_t& m = moves.front();
    return m.local == from && m.target.local == to ? &m : nullptr;
}

} // namespace

const move_run_t& forward_runs_t::at(Net& model, unsigned p, unsigned from, unsigned to)
{
    const auto found = runs_.find(p);
    if (found != runs_.end())
        return found->second;
    // A chain of pass-through states has one way in and one way out at
    // each state, so the walk meets p again only on a cycle of them, which
    // no kept state leads into; the bound ends it there all the same.
    move_run_t run;
    unsigned q = p;
    for (const succ_t* m = same_thread_move(model, q, from, to); m != nullptr;) {
        ++run.moves;
        q = m->target.shared;
        if (q == p || run.moves == UINT32_MAX || model.kept(q))
            break;
        m = same_thread_move(model, q, from, to);
    }
    assert(run.moves != 0 && "a run starts with the move its first state leaves by");
    run.end = q;
    return runs_.emplace(p, run).first->second;
}

bool cross_run(OState& c, const move_run_t& run, unsigned from, unsigned to)
{
    // Each move needs a thread in `from`; a move that keeps its local needs
    // the same thread every time.
    const bool from_omega = c.unbounded.count(from) != 0;
    if (!from_omega && c.bounded.count(from) < (from == to ? 1 : run.moves))
        return false;
    if (from != to) {
        if (!from_omega)
            c.bounded.remove(from, run.moves);
        if (c.unbounded.count(to) == 0)
            c.bounded.add(to, run.moves);
    }
    c.shared = run.end;
    return true;
}

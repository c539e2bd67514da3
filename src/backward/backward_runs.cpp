#include "backward/backward_runs.h"

#include <algorithm>
#include <cassert>

namespace {

// The one move into the pass-through shared state q when it is the thread
// move (from -> to), or null.
const Transition* same_thread_move(const Net& model, unsigned q, unsigned from, unsigned to)
{
    const auto in = model.trans_by_target_shared.of(q);
    if (in.size() != 1)
        return nullptr;
    const Transition& t = in.front();
    return t.type == thread_transition && t.source.local == from && t.target.local == to ? &t : nullptr;
}

} // namespace

const back_run_t& backward_runs_t::at(Net& model, unsigned q, unsigned from, unsigned to)
{
    const auto found = runs_.find(q);
    if (found != runs_.end())
        return found->second;
    // The walk meets q again only on a cycle of pass-through states, which
    // no kept state leads out of; the bound ends it there all the same.
    back_run_t run;
    unsigned p = q;
    for (const Transition* t = same_thread_move(model, p, from, to); t != nullptr;) {
        ++run.moves;
        p = t->source.shared;
        if (p == q || run.moves == UINT32_MAX || model.kept(p))
            break;
        t = same_thread_move(model, p, from, to);
    }
    assert(run.moves != 0 && "a run ends with the move its last state is entered by");
    run.start = p;
    return runs_.emplace(q, run).first->second;
}

void undo_run(BState& x, const back_run_t& run, unsigned from, unsigned to)
{
    if (from == to) {
        if (!x.local.contains(from))
            x.local.add(from);
    } else {
        const unsigned taken = std::min(x.local.count(to), run.moves);
        x.local.remove(to, taken);
        x.local.add(from, run.moves);
    }
    x.shared = run.start;
}

#include "backward/pre.h"

#include "core/types.h"
#include "run/coordination.h"

#include <cassert>
#include <ostream>
#include <vector>

namespace {

// A state on Pre's stack with the transition undone to reach it (null for
// the state asked about), which tells where a run of equal moves starts.
struct undone_t {
    BState* state;
    const Transition* by;
};

bool occurs(BState const& g, unsigned l)
{
    return g.local.contains(l);
}

// Whether t yields no predecessor of g worth keeping: one above g in the
// same shared state, none at all (a broadcast leaves no thread in its source
// local), or g itself.
bool skipped(const Transition& t, BState const& g)
{
    const unsigned l1 = t.source.local, l2 = t.target.local;
    const bool horizontal = t.source.shared == t.target.shared;
    if (horizontal && !occurs(g, l2))
        return true;
    if (occurs(g, l1) && l1 != l2 && t.type == broadcast_transition)
        return true;
    return horizontal && l1 == l2 && occurs(g, l1);
}

// Pushes the minimal predecessors of g under t (t not skipped).
void push_predecessors(const Transition& t, BState const& g, std::vector<undone_t>& stack)
{
    const unsigned l1 = t.source.local, l2 = t.target.local;
    auto* p = new BState(t.source.shared, g.local, false);
    if (occurs(g, l2) && l1 != l2) {
        if (t.type == thread_transition) {
            p->local.remove(l2);
            p->local.add(l1);
        } else {
            // Broadcast: j of the m threads in l2 came from l1, j = 0..m.
            const unsigned m = g.local.count(l2);
            for (unsigned j = 0; j < m; ++j) {
                stack.push_back({new BState(*p), &t});
                p->local.remove(l2);
                p->local.add(l1);
            }
        }
    } else if (t.type == thread_transition && !occurs(g, l2)) {
        p->local.add(l1);
    }
    stack.push_back({p, &t});
}

// Whether the intermediate state c, reached by undoing the thread move
// `by`, is entered by that same move alone: it starts a run.
bool starts_run(const Transition* by, std::size_t incoming_count, const Transition& in)
{
    return by != nullptr && by->type == thread_transition && incoming_count == 1 && in.type == thread_transition &&
           in.source.local == by->source.local && in.target.local == by->target.local;
}

// Deletes what is left on the stack when Pre ends early.
struct stack_guard {
    std::vector<undone_t>& stack;
    BState const& x;
    ~stack_guard()
    {
        for (const undone_t& p : stack)
            if (p.state != &x)
                delete p.state;
    }
};

} // namespace

Breached_p_t Pre(BState const& x, Net& model)
{
    backward_runs_t runs;
    return Pre(x, model, runs);
}

Breached_p_t Pre(BState const& x, Net& model, backward_runs_t& runs)
{
    assert(model.indexed());
    Breached_p_t R;
    // The info channel is usually silenced: then skip formatting entirely.
    // When it writes, runs are undone move by move, so that it shows each.
    const bool info = has_buffer(preinf);
    std::vector<undone_t> stack{{const_cast<BState*>(&x), nullptr}}; // x is never written
    const stack_guard guard{stack, x};
    for (std::uint64_t pops = 1; !stack.empty(); ++pops) {
        // A long chain of distinct moves is undone state by state: a limit
        // or a signal ends it (the caller drops what was found).
        if (pops % 1024 == 0 && execution_state != exec_successful)
            break;
        const undone_t popped = stack.back();
        BState* cur = popped.state;
        stack.pop_back();
        if (cur != &x && model.kept(cur->shared)) {
            if (!R.insert(cur).second)
                delete cur;
            continue;
        }
        auto incoming = model.trans_by_target_shared.of(cur->shared);
        if (cur != &x && !info && !incoming.empty() && starts_run(popped.by, incoming.size(), incoming.front())) {
            const Transition& t = incoming.front();
            undo_run(*cur, runs.at(model, cur->shared, t.source.local, t.target.local), t.source.local, t.target.local);
            if (model.kept(cur->shared)) {
                if (!R.insert(cur).second)
                    delete cur;
                continue;
            }
            incoming = model.trans_by_target_shared.of(cur->shared);
        }
        if (incoming.empty()) {
            if (info)
                preinf << "Ignore: No incoming transition" << std::endl;
            if (cur != &x)
                delete cur;
            continue;
        }
        for (const Transition& t : incoming) {
            const Thread_State& v = t.target;
            assert(cur->shared == v.shared);
            (void)v;
            if (info)
                preinf << "(" << t.source << ")" << (t.type == broadcast_transition ? "~>" : "->") << "(" << t.target
                       << ")" << std::endl;
            if (skipped(t, *cur)) {
                if (info)
                    preinf << "Ignore: not smaller/incomparable predecessor resp. no predecessor" << std::endl;
                continue;
            }
            push_predecessors(t, *cur, stack);
        }
        if (cur != &x)
            delete cur;
    }
    return R;
}

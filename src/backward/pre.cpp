#include "backward/pre.h"

#include "core/types.h"

#include <cassert>
#include <ostream>
#include <vector>

namespace {

bool occurs(BState const& g, unsigned l) { return g.local.contains(l); }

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
void push_predecessors(const Transition& t, BState const& g, std::vector<BState const*>& stack)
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
                stack.push_back(new BState(*p));
                p->local.remove(l2);
                p->local.add(l1);
            }
        }
    } else if (t.type == thread_transition && !occurs(g, l2)) {
        p->local.add(l1);
    }
    stack.push_back(p);
}

} // namespace

Breached_p_t Pre(BState const& x, Net& model)
{
    assert(model.indexed());
    Breached_p_t R;
    // The info channel is usually silenced: then skip formatting entirely.
    const bool info = has_buffer(preinf);
    std::vector<BState const*> stack{&x};
    while (!stack.empty()) {
        BState const* cur = stack.back();
        stack.pop_back();
        if (cur != &x && model.kept(cur->shared)) {
            if (!R.insert(cur).second)
                delete cur;
            continue;
        }
        const auto incoming = model.trans_by_target_shared.of(cur->shared);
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

/*
 * Empties the set of roots that may have lost their last need and puts back to sleep each one that
 * passes the test. The set doubles as the work list: taking one root's tree apart can leave
 * another root unneeded, which then joins the set and is looked at in the same run.
 */
#include "backward/root_sleep.h"

#include "backward/prune.h"
#include "core/types.h"
#include "run/keyprio.h"

#include <unordered_set>
#include <vector>

namespace {

// Whether an awake state lies above r: the blocking graph reaches every
// blocked state above a minimal one from it.
bool awake_state_above(bstate_t r)
{
    std::vector<bstate_t> stack(r->bl->blocks.begin(), r->bl->blocks.end());
    std::unordered_set<bstate_t> seen(stack.begin(), stack.end());
    while (!stack.empty()) {
        const bstate_t s = stack.back();
        stack.pop_back();
        // A sleeping state does not count itself, but an awake one may lie beyond it, so the walk
        // goes on through it.
        if (!s->nb->sleeping)
            return true;
        for (bstate_t u : s->bl->blocks)
            if (seen.insert(u).second)
                stack.push_back(u);
    }
    return false;
}

// An awake, minimal root other than the target that no live state needs.
bool may_sleep(bstate_t r, const bw_stores_t& st)
{
    const BState::neighborhood_t& nb = *r->nb;
    if (!nb.is_source || nb.src != r || r == st.t || nb.sleeping)
        return false;
    if (nb.status != BState::pending && nb.status != BState::processed)
        return false;
    // The test of `suc` comes first and can spare the graph walk.
    return nb.suc.empty() && !awake_state_above(r);
}

void put_to_sleep(bstate_t r, bw_stores_t& st)
{
    bout << "no live state needs " << *r << " => back to sleep" << std::endl;
    for (bstate_t c : by_content(r->nb->pre)) {
        r->nb->pre.erase(c);
        c->nb->suc.erase(r);
        if (c->nb->src == r)
            prune(c, st);
        else if (c->nb->is_source && c->nb->src == c)
            st.unneeded.insert(c);
    }
    delete r->us;
    r->us = nullptr;
    if (r->nb->status == BState::processed) {
        r->nb->status = BState::pending;
    } else if (st.W.contains(keyprio_pair(r))) {
        st.W.erase(keyprio_pair(r));
    } else {
        st.W_deferred.erase(r);
    }
    // Set once r is out of both W and the deferred set, because global_clean_up looks in neither
    // for a sleeping state.
    r->nb->sleeping = true;
}

} // namespace

unsigned put_unneeded_roots_to_sleep(bw_stores_t& st)
{
    unsigned slept = 0;
    while (!st.unneeded.empty()) {
        const bstate_t r = *st.unneeded.begin();
        st.unneeded.erase(st.unneeded.begin());
        if (!may_sleep(r, st))
            continue;
        put_to_sleep(r, st);
        ++slept;
    }
    return slept;
}

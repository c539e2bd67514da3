/*
 * Walks the search trees with explicit stacks, upwards to collect roots and downwards to hand a
 * subtree to a new root.
 */
#include "backward/sources.h"

#include "backward/bw_stores.h"

#include <unordered_set>
#include <vector>

bstate_ptr_set_t sources(bstate_t s, vec_antichain_t& D)
{
    bstate_ptr_set_t roots;
    std::vector<bstate_t> stack{s};
    std::unordered_set<bstate_t> visited{s};
    while (!stack.empty()) {
        const bstate_t x = stack.back();
        stack.pop_back();
        if (x->nb->src == x)
            roots.insert(x);
        else
            D.max_insert(x);
        // A root can itself be a predecessor in another tree, so the climb goes on through its
        // `suc` too.
        for (bstate_t y : x->nb->suc)
            if (visited.insert(y).second)
                stack.push_back(y);
    }
    return roots;
}

void local_capture(bstate_t r)
{
    std::vector<bstate_t> stack{r};
    while (!stack.empty()) {
        const bstate_t x = stack.back();
        stack.pop_back();
        // Read before `src` is overwritten below. At the call r's `src` must still name the old
        // root, or no state of that tree would match.
        const bstate_t old_root = x->nb->src;
        if (x != r && old_root == r)
            continue; // reached twice: already moved
        for (bstate_t y : x->nb->pre)
            if (y->nb->src == old_root)
                stack.push_back(y);
        r->us->insert(x);
        if (x != r && old_root)
            erase_if_held(old_root->us, x);
        x->nb->src = r;
    }
}

#include "backward/prune.h"

#include "backward/sources.h"
#include "backward/tree.h"
#include "core/types.h"
#include "run/coordination.h"
#include "run/counters.h"
#include "run/exit_status.h"
#include "run/keyprio.h"
#include "run/settings.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <unordered_set>
#include <vector>

namespace {

void unlink_tree(bstate_t parent, bstate_t child)
{
    parent->nb->pre.erase(child);
    child->nb->suc.erase(parent);
}

bool is_root(bstate_t s)
{
    return s->nb->is_source && s->nb->src == s;
}

// s, an awake blocked state, leaves: the roots below it may have needed
// to be awake only for it.
void note_roots_below(bstate_t s, bw_stores_t& st)
{
    std::vector<bstate_t> stack(s->bl->blocked_by.begin(), s->bl->blocked_by.end());
    std::unordered_set<bstate_t> seen(stack.begin(), stack.end());
    while (!stack.empty()) {
        const bstate_t b = stack.back();
        stack.pop_back();
        if (is_root(b))
            st.unneeded.insert(b);
        for (bstate_t c : b->bl->blocked_by)
            if (seen.insert(c).second)
                stack.push_back(c);
    }
}

// The multisets that became minimal uncovered ones because the root s (at
// most k threads) is covered become new roots, blocked below s.
void complement_update(bstate_t s, bw_stores_t& st)
{
    complement_vec_t& C = *st.C;
    if (C.k == 0 || s->size() > C.k || !s->nb->is_source)
        return;
    const cmb_node key(s->local);
    const auto diff = C.diff_insert(s->shared, key);
    for (cmb_node const* m : diff.second) {
        const BState probe(s->shared, m->locals.begin(), m->locals.end(), false);
        if (!st.root_needed(&probe))
            continue; // made when a state holding it meets the stores
        auto* y = new BState(s->shared, m->locals.begin(), m->locals.end(), true);
        assert(!st.find_M(y) && "a new frontier multiset lies above a pruned state, so not in M");
        if (bstate_t e = st.find_N(y)) {
            delete y;
            if (e == st.t)
                continue;
            e->nb->is_source = true;
            if (e->us) {
                std::cerr << "internal error: the blocked state " << *e << " is already a root with an upper set"
                          << std::endl;
                std::exit(exit_internal_error);
            }
            e->us = new vec_antichain_t(false);
            local_capture(e);
            continue;
        }
        st.N.insert(y);
        y->nb->src = y;
        y->nb->is_source = true;
        y->nb->status = BState::blocked;
        const bool awake = enqueue(s, st.O.LGE(y, antichain_t::greater_eq), y);
        y->nb->sleeping = st.t && !(*y <= *st.t) && !awake;
    }
}

// With lazy roots, a handed-over multiset that never got a root (no stored
// state holds it) is covered in the complement alone. No stored state holds
// what joins the frontier then either (it holds the covered multiset), so
// no root is needed for it.
void cover_without_root(const BState& T, cmb_node const& n, bw_stores_t& st)
{
    if (st.eager_shared.count(T.shared))
        return; // every frontier multiset there has a root: the search prunes it
    const auto diff = st.C->diff_insert(T.shared, n);
    if (!run_consistency_checks)
        return;
    for (cmb_node const* m : diff.second) {
        const BState y(T.shared, m->locals.begin(), m->locals.end(), false);
        if (st.root_needed(&y)) {
            std::cerr << "internal error: " << y << " joined the frontier without a root while a stored state holds it"
                      << std::endl;
            std::exit(exit_internal_error);
        }
    }
}

// s still has a parent in another tree: it moves to the tree of its first
// parent in content order (so that the choice does not depend on where the
// states happen to lie in memory) and, if it was expanded, is expanded again
// (its predecessors were pruned).
void move_to_parent_tree(bstate_t s, pending_t& W)
{
    bstate_t parent = *s->nb->suc.begin();
    for (bstate_t p : s->nb->suc)
        if (content_less(p, parent))
            parent = p;
    s->nb->src = parent->nb->src;
    if (s->nb->status == BState::processed_blocked) {
        s->nb->status = BState::blocked;
    } else if (s->nb->status == BState::processed) {
        s->nb->status = BState::pending;
        W.push(keyprio_pair(s));
    }
}

// The candidates that no other candidate lies strictly below, and of equal
// ones the first (what a minimal antichain keeps when they are inserted in
// order). A candidate strictly below another has fewer threads, so taking
// them by shared state and thread count (in list order among equal counts)
// meets every minimal one before those above it: a candidate is minimal
// exactly when no minimal one met before lies below it or equals it. A
// one-off pass like this needs no index of supports, whose upkeep cost more
// than the comparisons on lists of thousands of candidates.
std::unordered_set<bstate_t> minimal_candidates(const pred_list_t& preds)
{
    std::vector<bstate_t> order(preds.begin(), preds.end());
    std::stable_sort(order.begin(), order.end(), [](bstate_t a, bstate_t b) {
        return a->shared != b->shared ? a->shared < b->shared : a->size() < b->size();
    });
    std::unordered_set<bstate_t> minimal;
    std::vector<bstate_t> met; // the minimal ones of the current shared state
    for (std::size_t i = 0; i < order.size(); ++i) {
        const bstate_t c = order[i];
        if (i == 0 || c->shared != order[i - 1]->shared)
            met.clear();
        if (std::none_of(met.begin(), met.end(), [c](bstate_t m) { return *m <= *c; })) {
            met.push_back(c);
            minimal.insert(c);
        }
    }
    return minimal;
}

// Keeps the candidates that are minimal among them and neither equal to nor
// above the source's upper set, marking each with its relation to it; frees
// the others.
void keep_locally_minimal(bstate_t src, pred_list_t& preds)
{
    const std::unordered_set<bstate_t> minimal = minimal_candidates(preds);

    for (auto it = preds.begin(); it != preds.end();) {
        bstate_t pre = *it;
        const po_rel_t r = src->us->relation(pre);
        if (minimal.count(pre) && r != neq_ge && r != eq) {
            assert((pre)->fl == 0);
            pre->fl = static_cast<int>(r) + 1;
            ++it;
        } else {
            bout << *pre << " is not locally minimal => ignore it" << std::endl;
            it = preds.erase(it);
            delete pre;
        }
    }
}

// The stored state equal to `pre` (minimal or not), or null.
bstate_t find_existing(bstate_t pre, vec_antichain_t& M, non_minimals_t& N)
{
    const antichain_t* a = M.find(pre->shared);
    const auto f = a ? a->M.find(pre) : bstate_set_t::const_iterator();
    if (a && f != a->M.end())
        return *f;
    if (const auto g = N.find(pre); g != N.end())
        return *g;
    return nullptr;
}

} // namespace

void clean_replace_and_mark(bstate_t src, pred_list_t& preds, vec_antichain_t& M, non_minimals_t& N, pending_t& W,
                            Net& model)
{
    keep_locally_minimal(src, preds);
    for (auto it = preds.begin(); it != preds.end();) {
        bstate_t pre = *it;
        bstate_t exist = find_existing(pre, M, N);
        if (!exist) {
            ++ctr_state_new;
            bout << "new state => keep" << std::endl;
            assert((pre)->bl == 0);
            pre->bl = BState::new_marker();
            ++it;
        } else if (exist->nb->src == src) {
            bout << *pre << " already exists in the local search tree => ignore it" << std::endl;
            assert(((po_rel_t)((intptr_t)((pre)->fl) - 1)) == neq_le ||
                   ((po_rel_t)((intptr_t)((pre)->fl) - 1)) == neq_nge_nle);
            pre->fl = 0;
            it = preds.erase(it);
            delete pre;
        } else {
            bout << "old state, but on different search tree => keep" << std::endl;
            ++ctr_state_not_new;
            assert((exist)->fl == 0);
            assert(((po_rel_t)((intptr_t)((pre)->fl) - 1)) == neq_le ||
                   ((po_rel_t)((intptr_t)((pre)->fl) - 1)) == neq_nge_nle);
            exist->fl = pre->fl;
            pre->fl = 0;
            delete pre;
            *it = exist;
            ++it;
            if (model.check_target && exist->nb->sleeping) {
                exist->nb->sleeping = false;
                W.push(keyprio_pair(exist));
                bout << "target dependant wake up: " << *exist << std::endl;
            }
        }
    }
}

bool check_global_minimal_and_wake_up(pred_list_t& preds, vec_antichain_t& M, pending_t& W, Net& model)
{
    for (bstate_t p : preds) {
        bout << "checking predecessor " << *p << " (phase 1)" << std::endl;
        const po_rel_t r = M.relation(p);
        if (r == neq_le || r == neq_nge_nle) {
            bout << *p << " is a global minimal predecessor" << std::endl;
            return true;
        }
        if (r == neq_ge && model.check_target)
            for (bstate_t e : M.LGE(p, antichain_t::less_eq)) {
                if (e->nb->sleeping) {
                    bout << "target dependant wake up: " << *e << std::endl;
                    e->nb->sleeping = false;
                    W.push(keyprio_pair(e));
                } else {
                    bout << "(no target dependant wake up of : " << *e << ")" << std::endl;
                }
            }
        bout << *p << " is not globally minimal" << std::endl;
    }
    return false;
}

unsigned prune(bstate_t z, bw_stores_t& st)
{
    std::vector<bstate_t> stack{z};
    // A state with several parents in the tree can be pushed more than once;
    // deletion waits until the walk is over and states that already left
    // are skipped.
    std::unordered_set<bstate_t> left;
    std::vector<bstate_t> doomed;
    while (!stack.empty()) {
        const bstate_t s = stack.back();
        stack.pop_back();
        if (left.count(s))
            continue;
        const bstate_t root = s->nb->src;
        for (bstate_t c : by_content(s->nb->pre)) {
            if (c->nb->src == root) {
                stack.push_back(c);
            } else {
                erase_if_held(root->us, c);
                if (is_root(c))
                    st.unneeded.insert(c); // it may have been awake only as this predecessor
            }
            unlink_tree(s, c);
        }
        if (s != z)
            erase_if_held(root->us, s);
        if (!s->nb->suc.empty()) {
            move_to_parent_tree(s, st.W);
            continue;
        }
        left.insert(s);
        st.unneeded.erase(s);
        if (!s->nb->sleeping &&
            (s->nb->status == BState::blocked || s->nb->status == BState::processed_blocked))
            note_roots_below(s, st);
        complement_update(s, st);
        global_clean_up(s, st.M, st.N, st.O, st.W, st.W_deferred);
        switch (s->nb->status) {
        case BState::blocked:
        case BState::processed_blocked:
            dequeue(s);
            break;
        case BState::processed:
        case BState::pending:
            wake_up(s, st.M, st.N, st.O, st.W);
            break;
        default:
            break;
        }
        if (holds(st.D, s) || s == st.t)
            st.retired.insert(s);
        else
            doomed.push_back(s);
    }
    for (bstate_t s : doomed)
        delete s;
    return static_cast<unsigned>(doomed.size());
}

unsigned local_detach(bstate_t src, bstate_ptr_set_t const& E, bw_stores_t& st)
{
    for (bstate_t q : E) {
        const std::vector<bstate_t> parents(q->nb->suc.begin(), q->nb->suc.end());
        for (bstate_t r : parents)
            if (r->nb->src == src) {
                q->nb->suc.erase(r);
                r->nb->pre.erase(q);
            }
    }
    unsigned deleted = 0;
    for (bstate_t q : by_content(E))
        if (q->nb->src == src)
            deleted += prune(q, st);
    return deleted;
}

void wake_up(bstate_t s, vec_antichain_t& M, non_minimals_t& N, vec_antichain_t& O, pending_t& W)
{
    const std::vector<bstate_t> upper(s->bl->blocks.begin(), s->bl->blocks.end());
    for (bstate_t u : upper) {
        s->bl->blocks.erase(u);
        u->bl->blocked_by.erase(s);
        if (!u->bl->blocked_by.empty())
            continue;
        const bool inserted = M.insert(u).second;
        assert(inserted && "a state whose last blocker left is minimal");
        (void)inserted;
        N.erase(u);
        erase_if_held(&O, u);
        if (u->nb->status == BState::blocked) {
            u->nb->status = BState::pending;
            if (u->nb->sleeping) {
                bout << "do not wake up " << *u << " (it's sleeping)" << std::endl;
            } else {
                bout << "wake up " << *u << std::endl;
                W.push(keyprio_pair(u));
            }
        } else if (u->nb->status == BState::processed_blocked) {
            u->nb->status = BState::processed;
        }
    }
}

void forward_prune(unsigned shared, cmb_node const& n, bw_stores_t& st)
{
    const BState T(shared, n.locals.begin(), n.locals.end(), false);
    const bstate_t e = st.find_M(&T);
    if (!e) {
        if (st.lazy_roots && !st.find_N(&T))
            cover_without_root(T, n, st);
        ++ctr_known_dequeues;
        return;
    }
    bout << "--------------- Prune set iteration (F) " << piteration << " ---------------" << std::endl;
    bout << "prune " << T << std::endl;
    erase_if_held(e->us, e);
    prune(e, st);
    ++piteration;
    ++ctr_prune_dequeues;
}

bool backward_prune(bstate_t x, bw_stores_t& st, Net& model)
{
    bool hit = false;
    for (bstate_t z : by_content(sources(x, st.D))) {
        if (z == st.t)
            hit = true;
        bout << "--------------- Prune set iteration (B) " << piteration << " ---------------" << std::endl;
        bout << "prune " << *z << std::endl;
        erase_if_held(z->us, z);
        prune(z, st);
        ++piteration;
    }
    if (hit) {
        std::cerr << "Backward trace to coverable state found; target " << *model.target << " is coverable" << std::endl;
        bw_safe = false;
    } else if (defer) {
        readd_deferred(st.W, st.W_deferred);
    }
    return hit;
}

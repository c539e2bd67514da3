// The stores of one backward search run and who owns what.
//
//  M           globally minimal states (an antichain under the minimal policy)
//  N           globally non-minimal states, each above some state of M
//  O           the maximal elements of N
//  D           states known to be coverable, kept maximal
//  W           minimal states waiting to be expanded
//  W_deferred  minimal states whose expansion was put off
//  retired     states that left the search but are still held by D
//  unneeded    roots that may have lost the last live state that needed
//              them awake, to be looked at when the prune step ends
//
// Ownership: every state of the search is owned by exactly one of M, N and
// `retired`; D, O, W, W_deferred, the upper sets of the roots and every edge
// of the search tree and the blocking graph only point. The antichains are
// therefore all built non-owning and `release_all` deletes each owned state
// once. The search target `t` is one of the owned states (or none).
#pragma once

#include "core/antichain.h"
#include "core/bstate.h"
#include "core/complement.h"
#include "core/priority_set.h"
#include "run/settings.h"

#include <algorithm>
#include <list>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

typedef unordered_priority_set<BState const*> pending_t;
typedef std::unordered_set<BState const*, husher_p, eqstr_p> non_minimals_t; // by content
typedef std::set<BState const*, by_creation> W_deferred_t;                   // in creation order
typedef std::list<BState const*> pred_list_t;

struct bw_stores_t {
    bw_stores_t(pending_t::order_t order, complement_vec_t* complement)
        : M(false), O(false), D(false), W(order, random_seed), C(complement)
    {
    }
    bw_stores_t(const bw_stores_t&) = delete;
    bw_stores_t& operator=(const bw_stores_t&) = delete;
    ~bw_stores_t() { release_all(); }

    vec_antichain_t M;
    non_minimals_t N;
    vec_antichain_t O;
    vec_antichain_t D;
    pending_t W;
    W_deferred_t W_deferred;
    std::unordered_set<BState const*> retired;
    std::set<BState const*, by_creation> unneeded; // pointers only; a state leaves it before it is deleted
    complement_vec_t* C;
    BState const* t = nullptr; // the search target, or none
    pred_list_t preds;         // candidates of the state being expanded
    // When only the target is asked for, roots are made on first need: a
    // frontier multiset of the complement gets its root when a state of the
    // search holding it meets the stores, or when it joins the frontier while
    // a stored state holds it. So every frontier multiset that a state of M,
    // N or O holds has a root (in M or N); the others may have none.
    // `singletons_made` lists per shared state the locals whose singleton
    // root was made (or found covered); at the shared states of
    // `eager_shared` (where a state without threads met the stores, below
    // every root) every frontier multiset has its root.
    bool lazy_roots = false;
    std::unordered_map<unsigned, std::vector<bool>> singletons_made;
    std::unordered_set<unsigned> eager_shared;

    // Whether a root must be made for the frontier multiset y: always, but
    // with lazy roots only where a stored state holds it.
    bool root_needed(BState const* y) const;

    // The state stored in M (or N) with the content of s, or null.
    BState const* find_M(BState const* s) const;
    BState const* find_N(BState const* s) const;

    // Deletes every state held by any store exactly once and empties them.
    void release_all();
};

// Content order of states: shared state, then thread count, then locals.
// Stored states are distinct in content, so walking a set of them in this
// order makes a run independent of where its states lie in memory (and a
// trace of it replayable).
bool content_less(BState const* a, BState const* b);
template <class Set> std::vector<BState const*> by_content(const Set& set)
{
    std::vector<BState const*> v(set.begin(), set.end());
    std::sort(v.begin(), v.end(), content_less);
    return v;
}

// Removes s from the antichain when the antichain holds that very pointer.
// Returns whether it did.
bool erase_if_held(vec_antichain_t* a, BState const* s);
// Whether the antichain holds that very pointer.
bool holds(const vec_antichain_t& a, BState const* s);

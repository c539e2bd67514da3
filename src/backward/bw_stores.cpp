/*
 * Looks up, orders and frees the states that the stores of a backward search share. Lookups go by
 * shared state first and then by content, so they may return a different object than the one asked
 * about; the pointer tests build on them by comparing addresses.
 */
#include "backward/bw_stores.h"

namespace {

BState const* find_in(const vec_antichain_t& a, BState const* s)
{
    const antichain_t* ac = a.find(s->shared);
    if (!ac)
        return nullptr;
    const auto it = ac->M.find(s);
    return it == ac->M.end() ? nullptr : *it;
}

void collect(const vec_antichain_t& a, std::unordered_set<BState const*>& out)
{
    for (const auto& ac : a.sets)
        if (ac)
            out.insert(ac->M.begin(), ac->M.end());
}

} // namespace

BState const* bw_stores_t::find_M(BState const* s) const
{
    return find_in(M, s);
}

BState const* bw_stores_t::find_N(BState const* s) const
{
    const auto it = N.find(s);
    return it == N.end() ? nullptr : *it;
}

bool bw_stores_t::root_needed(BState const* y) const
{
    if (!lazy_roots || eager_shared.count(y->shared))
        return true;
    // Every state of N lies below a state of O, so M and O answer for all.
    const antichain_t* m = M.find(y->shared);
    // O stands in for N here: a state of N holding y lies below some state of O, which then holds
    // y too.
    const antichain_t* o = O.find(y->shared);
    return (m && m->any_LGE(y, antichain_t::greater_eq)) || (o && o->any_LGE(y, antichain_t::greater_eq));
}

void bw_stores_t::release_all()
{
    // The set drops duplicates, since a state may sit in several stores, such as D and M.
    std::unordered_set<BState const*> all;
    collect(M, all);
    collect(D, all);
    all.insert(N.begin(), N.end());
    all.insert(retired.begin(), retired.end());
    all.insert(preds.begin(), preds.end());
    M.clear();
    O.clear();
    D.clear();
    N.clear();
    retired.clear();
    unneeded.clear();
    preds.clear();
    W_deferred.clear();
    for (auto& c : W.classes)
        c.clear();
    W.prios.clear();
    W.cursor = W.classes[0].end();
    t = nullptr;
    // Deletion comes last, when no store points to a state any more.
    for (BState const* s : all)
        delete s;
}

bool content_less(BState const* a, BState const* b)
{
    if (a->shared != b->shared)
        return a->shared < b->shared;
    // Size decides before locals, so {7} sorts before {1, 2}.
    if (a->size() != b->size())
        return a->size() < b->size();
    return a->local < b->local;
}

bool holds(const vec_antichain_t& a, BState const* s)
{
    return find_in(a, s) == s;
}

bool erase_if_held(vec_antichain_t* a, BState const* s)
{
    // A null antichain holds nothing, and an equal state at another address stays in.
    if (!a || !holds(*a, s))
        return false;
    a->erase(s);
    return true;
}

/*
 * Splices states into and out of the blocking graph, and moves them between the work set, the
 * deferred set and the antichains. Insertion finds the nearest neighbours on both sides and puts
 * the new state between them; removal joins those neighbours again where no other path is found.
 * Clean-up has to run while the leaving state is still linked, since it reads the state's
 * neighbours to update O.
 */
#include "backward/tree.h"

#include "core/types.h"
#include "run/keyprio.h"

#include <cassert>
#include <cstdint>
#include <ostream>
#include <unordered_set>
#include <vector>

namespace {

void link(bstate_t lower, bstate_t upper)
{
    lower->bl->blocks.insert(upper);
    upper->bl->blocked_by.insert(lower);
}

void unlink(bstate_t lower, bstate_t upper)
{
    lower->bl->blocks.erase(upper);
    upper->bl->blocked_by.erase(lower);
}

// The states reached from `start` along `blocks` (up) or `blocked_by`
// (down) while the next state stays on x's side; a state with no such
// neighbour is a frontier state. Each state is expanded once, however many
// paths of the blocking graph lead to it.
bstate_ptr_set_t frontier(bstate_ptr_set_t const& start, bstate_t x, bool up)
{
    bstate_ptr_set_t result;
    std::unordered_set<bstate_t> seen(start.begin(), start.end());
    std::vector<bstate_t> stack(start.begin(), start.end());
    while (!stack.empty()) {
        const bstate_t s = stack.back();
        stack.pop_back();
        bool pushed = false;
        for (bstate_t t : up ? s->bl->blocks : s->bl->blocked_by)
            if (up ? *t <= *x : *x <= *t) {
                if (seen.insert(t).second)
                    stack.push_back(t);
                // Set even when t was seen before: s still has a neighbour closer to x, so it is
                // not on the frontier. With an edge a->b and both below x, a walk up from {a}
                // yields just {b}.
                pushed = true;
            }
        if (!pushed)
            result.insert(s);
    }
    return result;
}

bool incomparable(BState const& a, BState const& b)
{
    return !(a <= b) && !(b <= a);
}

// Whether z is reachable from y along `blocks` through states incomparable
// with x (the direct successors of y are always followed). Each state is
// expanded once.
bool reachable_avoiding(bstate_t y, bstate_t z, bstate_t x)
{
    // A direct edge y->z is not reported, as z is compared only with the successors of these
    // states. The link in dequeue then inserts an edge the sets already hold, which changes
    // nothing.
    std::vector<bstate_t> stack(y->bl->blocks.begin(), y->bl->blocks.end());
    std::unordered_set<bstate_t> seen(stack.begin(), stack.end());
    while (!stack.empty()) {
        const bstate_t s = stack.back();
        stack.pop_back();
        for (bstate_t t : s->bl->blocks) {
            if (t == z)
                return true;
            if (t->type == BState::def && x->type == BState::def && incomparable(*t, *x) && seen.insert(t).second)
                stack.push_back(t);
        }
    }
    return false;
}

const char* kind_text(BState::type_t type)
{
    switch (type) {
    case BState::def:
        return "def";
    case BState::top:
        return "top";
    case BState::bot:
        return "bot";
    default:
        return nullptr;
    }
}

// A pending or processed state is in M as that very pointer.
void erase_from_M(vec_antichain_t& M, bstate_t s)
{
    const bool held = erase_if_held(&M, s);
    assert(held && "a pending or processed state is in M");
    (void)held;
}

} // namespace

bool enqueue(bstate_ptr_set_t const& L, bstate_ptr_set_t const& G, bstate_t x)
{
    // Both frontiers are taken before x gets its edges, or the walks could run into x itself. If
    // a->b is an edge and x fits between the two, it is replaced by a->x and x->b.
    const bstate_ptr_set_t R1 = frontier(L, x, true);
    const bstate_ptr_set_t R2 = frontier(G, x, false);
    for (bstate_t a : R1)
        for (bstate_t b : R2)
            unlink(a, b);
    for (bstate_t a : R1)
        link(a, x);
    bool awake = false;
    for (bstate_t b : R2) {
        link(x, b);
        if (!b->nb->sleeping)
            awake = true;
    }
    return awake;
}

bool enqueue(bstate_t s, bstate_ptr_set_t const& G, bstate_t x)
{
    return enqueue(bstate_ptr_set_t{s}, G, x);
}

void dequeue(bstate_t x)
{
    for (bstate_t y : by_content(x->bl->blocked_by)) {
        unlink(y, x);
        for (bstate_t z : by_content(x->bl->blocks)) {
            // x keeps its upper edges until its last lower neighbour is unlinked, as each y needs
            // the full list. With y1 and y2 below and z above, x->z goes in the round of y2.
            if (x->bl->blocked_by.empty())
                unlink(x, z);
            if (!reachable_avoiding(y, z, x))
                link(y, z);
        }
    }
}

void defer_state(bstate_t x, pred_list_t& preds, W_deferred_t& deferred)
{
    x->nb->status = BState::pending;
    if (x->nb->src == x) {
        bout << *x << " is a source that will be deferred => delete the corresponding upperset" << std::endl;
        delete x->us;
        x->us = nullptr;
    }
    deferred.insert(x);
    for (bstate_t pre : preds) {
        // `fl` holds a relation value plus one; the reset to 0 below leaves no old relation behind
        // in the states that are kept.
        assert(((po_rel_t)((intptr_t)((pre)->fl) - 1)) == neq_le ||
               ((po_rel_t)((intptr_t)((pre)->fl) - 1)) == neq_nge_nle);
        pre->fl = 0;
        bout << "check this predecessor... " << *pre << std::endl;
        if (pre->bl == BState::new_marker()) {
            bout << "new state => delete predecessor " << *pre << std::endl;
            bout << static_cast<const void*>(pre->bl) << std::endl;
            bout << static_cast<const void*>(pre->nb) << std::endl;
            bout << static_cast<const void*>(pre->us) << std::endl;
            if (const char* kind = kind_text(pre->type))
                bout << kind << std::endl;
            else
                bout << static_cast<std::uint32_t>(pre->type) << std::endl;
            // `bl` holds the marker here, not an object of this state's own, so it is cleared
            // before the destructor runs.
            pre->bl = nullptr;
            delete pre;
            bout << "deleted successfully" << std::endl;
        } else {
            bout << "old state => keep" << std::endl;
        }
    }
    preds.clear();
}

void readd_deferred(pending_t& W, W_deferred_t& deferred)
{
    for (bstate_t x : deferred) {
        bout << "readd " << *x << std::endl;
        W.push(keyprio_pair(x));
        if (x->nb->src == x) {
            bout << *x << " is source => reallocate upperset" << std::endl;
            delete x->us;
            x->us = new vec_antichain_t(false);
            x->us->insert(x);
        }
    }
    deferred.clear();
}

void global_clean_up(bstate_t s, vec_antichain_t& M, non_minimals_t& N, vec_antichain_t& O, pending_t& W,
                     W_deferred_t& deferred)
{
    switch (s->nb->status) {
    case BState::pending:
        // A sleeping state is in neither work set; an awake pending one is in W or, failing that,
        // among the deferred.
        if (!s->nb->sleeping) {
            if (W.contains(keyprio_pair(s)))
                W.erase(keyprio_pair(s));
            else
                deferred.erase(s);
        }
        erase_from_M(M, s);
        return;
    case BState::processed:
        erase_from_M(M, s);
        return;
    case BState::blocked:
    case BState::processed_blocked:
        N.erase(s);
        if (!s->bl->blocks.empty())
            return;
        // s leaves O before its lower neighbours enter, as they are comparable with it. A count of
        // 1 means that s was the only state linked above b: with {s} a blocked b enters O, with
        // {s, t} it does not.
        erase_if_held(&O, s);
        for (bstate_t b : s->bl->blocked_by)
            if ((b->nb->status == BState::blocked || b->nb->status == BState::processed_blocked) &&
                b->bl->blocks.size() == 1)
                O.insert_incomparable(b);
        return;
    default:
        return;
    }
}

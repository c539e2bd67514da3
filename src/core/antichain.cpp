/*
 * Answers "is something smaller or larger already stored?" for backward states and keeps a store
 * minimal or maximal on top of those answers. Every query ends in a walk over the support graph,
 * which either collects all matching states or stops at the first. The policy insertions look for
 * an equal state, then for one that rules the new state out, then evict the states it supersedes
 * and hang it on its node. The per-shared-state wrapper picks the antichain and brackets each
 * routed change with a guard that updates the totals. The walk and the key lookup reuse per-thread
 * buffers, so neither may be re-entered from a visitor.
 */
#include "core/antichain.h"

#include <cassert>
#include <vector>

namespace
{
// Lookups reuse one key node per thread instead of building a node (and its
// link block) for every query.
const VState& lookup_key(bstate_t s)
{
    static thread_local VState key(VState::normal);
    key.assign_support(s->local.begin(), s->local.end());
    return key;
}

void link_sentinels(antichain_t::CG_t& g) { link(g.bot.get(), g.top.get()); }
} // namespace

antichain_t::CG_t::CG_t() : bot(std::make_unique<VState>(VState::bot)), top(std::make_unique<VState>(VState::top))
{
    link_sentinels(*this);
}

antichain_t::CG_t::CG_t(CG_t&& other)
    : nodes(std::move(other.nodes)), bot(std::move(other.bot)), top(std::move(other.top))
{
    // The container is cleared explicitly because a moved-from set has unspecified content. Fresh
    // sentinels keep the source usable, since its old ones went along with the nodes whose links
    // point at them.
    other.nodes.clear();
    other.bot = std::make_unique<VState>(VState::bot);
    other.top = std::make_unique<VState>(VState::top);
    link_sentinels(other);
}

antichain_t::CG_t& antichain_t::CG_t::operator=(const CG_t& rhs)
{
    assert(rhs.nodes.empty());
    return *this;
}

void antichain_t::CG_t::clear()
{
    nodes.clear();
    // The sentinels outlive the nodes, so their edge sets still point at destroyed nodes here and
    // must be emptied before the bot-top edge is restored.
    bot->links->upper.clear();
    bot->links->by_local->clear();
    top->links->lower.clear();
    top->links->by_local->clear();
    link_sentinels(*this);
}

antichain_t::antichain_t(bool owns) : owns_states(owns) {}

antichain_t::antichain_t(antichain_t&& other)
    : G(std::move(other.G)), M(std::move(other.M)), owns_states(other.owns_states)
{
    other.M.clear();
    other.owns_states = false;
}

antichain_t& antichain_t::operator=(const antichain_t& rhs)
{
    G = rhs.G;
    M = rhs.M;
    return *this;
}

antichain_t::~antichain_t()
{
    // Only states still in `M` are freed. Erasing, evicting and clearing just forget the pointers,
    // so whoever triggers them decides what happens to those states.
    if (owns_states)
        for (BState const* s : M)
            delete s;
}

// Membership goes by content: a different object with the same content also counts as managed.
bool antichain_t::manages(bstate_t s) const { return M.count(s) != 0; }

VState antichain_t::decompose(bstate_t s) { return VState(s->local.begin(), s->local.end()); }

template <class Visit> bool antichain_t::walk(bstate_t s, order_t order, Visit visit) const
{
    static thread_local std::vector<VState const*> stack;
    const VState& key = lookup_key(s);
    const bool down = order == less_eq;
    const std::uint64_t id = ++walks;
    auto push = [&](VState const* y) {
        if (y->links->walk != id) {
            y->links->walk = id;
            stack.push_back(y);
        }
    };
    // The support only preselects nodes, so the locals are still compared. For s = {1,1,2} going
    // down, {1,2} on the same node matches, while {2,2} on the node of {2} does not. The shared
    // state is not compared because one antichain holds a single one.
    auto scan = [&](VState const* x) {
        for (BState const* t : x->links->elems)
            if ((down ? t->local <= s->local : s->local <= t->local) && visit(t))
                return true;
        return false;
    };
    // A walk that stopped at its first hit leaves unvisited nodes behind, so the shared stack has
    // to be emptied first.
    stack.clear();
    const auto f = G.nodes.find(key);
    if (f != G.nodes.end()) {
        // Everything below (above) the query's own node qualifies by support.
        push(&*f);
        while (!stack.empty()) {
            VState const* x = stack.back();
            stack.pop_back();
            for (VState const* y : down ? x->links->lower : x->links->upper)
                if (y != (down ? G.bot.get() : G.top.get()))
                    push(y);
            if (scan(x))
                return true;
        }
        return false;
    }
    // No node with this support: walk from the sentinel, pruning by support.
    push(down ? G.bot.get() : G.top.get());
    while (!stack.empty()) {
        VState const* x = stack.back();
        stack.pop_back();
        // Pruning loses nothing: going up from the bottom, a support that is no subset of the key
        // has only larger supports above it, which fail too. With key {1,3}, node {1} is entered
        // but {1,2} is not, nor is anything reached only through it. The downward case mirrors
        // this.
        if (down) {
            x->for_upper_within(key.vec, [&](VState const* y) {
                if (y != G.top.get() && y->links->walk != id && subset(y->vec, key.vec))
                    push(y);
            });
        } else {
            x->for_lower_containing(key.vec, [&](VState const* y) {
                if (y != G.bot.get() && y->links->walk != id && subset(key.vec, y->vec))
                    push(y);
            });
        }
        if (scan(x))
            return true;
    }
    return false;
}

bstate_ptr_set_t antichain_t::LGE(bstate_t s, order_t order) const
{
    bstate_ptr_set_t result;
    walk(s, order, [&](BState const* t) {
        result.insert(t);
        return false;
    });
    return result;
}

bool antichain_t::any_LGE(bstate_t s, order_t order) const
{
    return walk(s, order, [](BState const*) { return true; });
}

po_rel_t antichain_t::relation(bstate_t s) const
{
    // This test must come first, because a stored state is below itself and would otherwise be
    // reported as `neq_ge`. In a true antichain at most one of the two later queries can succeed.
    if (manages(s))
        return eq;
    if (any_LGE(s, less_eq))
        return neq_ge;
    if (any_LGE(s, greater_eq))
        return neq_le;
    return neq_nge_nle;
}

// No equal state may be stored beforehand: `M` compares by content and would ignore the second
// one, although its node had already been given it.
void antichain_t::integrate(bstate_t s)
{
    const auto f = G.nodes.find(lookup_key(s));
    if (f != G.nodes.end()) {
        f->links->elems.insert(s);
    } else {
        const auto node = G.nodes.insert(decompose(s)).first;
        node->links->elems.insert(s);
        // Linking happens only once the node sits in the set, since neighbours keep its address;
        // elements of an unordered_set do not move on rehashing.
        node->enqueue(G.bot.get(), G.top.get());
    }
    M.insert(s);
}

// The state must be stored, and it must stay alive throughout, because its locals are read again
// to find the node.
void antichain_t::erase(bstate_t s)
{
    M.erase(s);
    const auto f = G.nodes.find(lookup_key(s));
    assert(f != G.nodes.end());
    f->links->elems.erase(s);
    if (f->links->elems.empty()) {
        // Unlink before destroying, or the neighbours would keep pointers to a dead node.
        f->dequeue();
        G.nodes.erase(f);
    }
}

// Keeps minimal states. With {1,2} and {1,3} stored, {1,2,2} is refused and `affected` names
// {1,2}, whereas {1} evicts both and `affected` returns them. A null `state` means that s was not
// stored and still belongs to the caller.
antichain_t::insert_t antichain_t::case_insert(bstate_t s)
{
    const auto e = M.find(s);
    if (e != M.end())
        return {eq, nullptr, {*e}};
    bstate_ptr_set_t below = LGE(s, less_eq);
    if (!below.empty())
        return {neq_ge, nullptr, std::move(below)};
    bstate_ptr_set_t above = LGE(s, greater_eq);
    for (bstate_t u : above)
        erase(u);
    integrate(s);
    // Braced initialisers are evaluated left to right, so `above` is tested before it is moved
    // away.
    return {above.empty() ? neq_nge_nle : neq_le, s, std::move(above)};
}

std::pair<bstate_t, bool> antichain_t::insert(bstate_t s)
{
    const insert_t r = case_insert(s);
    return {r.state, r.rel == neq_le || r.rel == neq_nge_nle};
}

// Mirror image of `case_insert`: larger stored states refuse s and smaller ones are evicted. The
// relation therefore flips its meaning, `neq_ge` being a successful insertion here and a refusal
// there.
antichain_t::insert_t antichain_t::max_case_insert(bstate_t s)
{
    assert(s->consistent());
    const auto e = M.find(s);
    if (e != M.end())
        return {eq, nullptr, {*e}};
    bstate_ptr_set_t above = LGE(s, greater_eq);
    if (!above.empty())
        return {neq_le, nullptr, std::move(above)};
    bstate_ptr_set_t below = LGE(s, less_eq);
    for (bstate_t l : below)
        erase(l);
    integrate(s);
    return {below.empty() ? neq_nge_nle : neq_ge, s, std::move(below)};
}

std::pair<bstate_t, bool> antichain_t::max_insert(bstate_t s)
{
    const insert_t r = max_case_insert(s);
    return {r.state, r.rel == neq_ge || r.rel == neq_nge_nle};
}

// Skips the search for smaller states, so the caller must know there are none. An equal stored
// state counts as above and is replaced.
bstate_ptr_set_t antichain_t::insert_neq_le(bstate_t s)
{
    bstate_ptr_set_t above = LGE(s, greater_eq);
    for (bstate_t u : above)
        erase(u);
    integrate(s);
    return above;
}

// Runs no query at all; the caller guarantees that s is incomparable to everything stored.
void antichain_t::insert_incomparable(bstate_t s) { integrate(s); }

void antichain_t::clear()
{
    M.clear();
    G.clear();
}

// Applies the change in one antichain's sizes to the running totals when a
// routed operation ends.
class vec_antichain_t::totals_guard
{
public:
    totals_guard(vec_antichain_t& v, antichain_t& a)
        : v_(v), a_(a), stored_before_(a.M.size()), nodes_before_(a.G.nodes.size())
    {
    }
    ~totals_guard()
    {
        // Adding before subtracting keeps the unsigned total from dipping below zero: with 5
        // stored overall and one antichain shrinking from 3 to 1, this gives 5 + 1 - 3 = 3.
        v_.stored_ = v_.stored_ + a_.M.size() - stored_before_;
        v_.nodes_ = v_.nodes_ + a_.G.nodes.size() - nodes_before_;
    }
    totals_guard(const totals_guard&) = delete;
    totals_guard& operator=(const totals_guard&) = delete;

private:
    vec_antichain_t& v_;
    antichain_t& a_;
    std::size_t stored_before_;
    std::size_t nodes_before_;
};

vec_antichain_t::vec_antichain_t(bool owns) : owns_states(owns) {}

vec_antichain_t::vec_antichain_t(vec_antichain_t&& other) noexcept
    : sets(std::move(other.sets)), owns_states(other.owns_states), stored_(other.stored_), nodes_(other.nodes_)
{
    other.sets.clear();
    other.owns_states = false;
    other.stored_ = 0;
    other.nodes_ = 0;
}

antichain_t& vec_antichain_t::at(unsigned shared)
{
    assert(shared < BState::S);
    // A first insertion for shared state 3 makes four slots, of which 0 to 2 stay null, so readers
    // have to test for null. Growing moves only the owning pointers, and references to existing
    // antichains remain valid.
    if (shared >= sets.size())
        sets.resize(shared + 1);
    auto& slot = sets[shared];
    if (!slot)
        slot = std::make_unique<antichain_t>(owns_states);
    return *slot;
}

bool vec_antichain_t::manages(bstate_t s) const
{
    const antichain_t* a = find(s->shared);
    return a && a->manages(s);
}

const bstate_set_t& vec_antichain_t::M_cref(unsigned shared) const
{
    // One static empty set lets a read return a reference without creating an antichain.
    static const bstate_set_t empty;
    const antichain_t* a = find(shared);
    return a ? a->M : empty;
}

bstate_ptr_set_t vec_antichain_t::LGE(bstate_t s, antichain_t::order_t order) const
{
    const antichain_t* a = find(s->shared);
    return a ? a->LGE(s, order) : bstate_ptr_set_t();
}

po_rel_t vec_antichain_t::relation(bstate_t s) const
{
    const antichain_t* a = find(s->shared);
    return a ? a->relation(s) : neq_nge_nle;
}

antichain_t::insert_t vec_antichain_t::case_insert(bstate_t s)
{
    antichain_t& a = at(s->shared);
    const totals_guard guard(*this, a);
    return a.case_insert(s);
}

std::pair<bstate_t, bool> vec_antichain_t::insert(bstate_t s)
{
    antichain_t& a = at(s->shared);
    const totals_guard guard(*this, a);
    return a.insert(s);
}

antichain_t::insert_t vec_antichain_t::max_case_insert(bstate_t s)
{
    antichain_t& a = at(s->shared);
    const totals_guard guard(*this, a);
    return a.max_case_insert(s);
}

std::pair<bstate_t, bool> vec_antichain_t::max_insert(bstate_t s)
{
    antichain_t& a = at(s->shared);
    const totals_guard guard(*this, a);
    return a.max_insert(s);
}

bstate_ptr_set_t vec_antichain_t::insert_neq_le(bstate_t s)
{
    antichain_t& a = at(s->shared);
    const totals_guard guard(*this, a);
    return a.insert_neq_le(s);
}

void vec_antichain_t::insert_incomparable(bstate_t s)
{
    antichain_t& a = at(s->shared);
    const totals_guard guard(*this, a);
    a.insert_incomparable(s);
}

void vec_antichain_t::erase(bstate_t s)
{
    antichain_t& a = at(s->shared);
    const totals_guard guard(*this, a);
    a.erase(s);
}

void vec_antichain_t::clear()
{
    for (auto& a : sets)
        if (a)
            a->clear();
    // The antichains were cleared without a guard, so the totals are reset by hand. The emptied
    // antichains stay in the table for reuse.
    stored_ = 0;
    nodes_ = 0;
}

// Lets code that sees only a declaration of the store free one, as the state destructor does.
void delete_upper_set(vec_antichain_t* us) noexcept { delete us; }

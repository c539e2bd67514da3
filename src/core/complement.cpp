#include "core/complement.h"

#include "core/bstate.h"
#include "core/combination.h"
#include "core/ostate.h"

#include <algorithm>
#include <cassert>
#include <ostream>
#include <vector>

namespace
{
// The node equal to `key` in `set`, or null.
cmb_node* lookup(const cmb_node_set_t& set, const cmb_node* key)
{
    const auto f = set.find(key);
    return f == set.end() ? nullptr : const_cast<cmb_node*>(*f);
}

void free_nodes(cmb_node_set_t& set)
{
    for (cmb_node const* n : set)
        delete n;
    set.clear();
}

// Moves p from `candidates` to `frontier`; returns whether it joined.
bool promote(cmb_node_set_t& candidates, cmb_node_set_t& frontier, cmb_node const* p)
{
    candidates.erase(p);
    return frontier.insert(p).second;
}
} // namespace

complement_set::complement_set(unsigned local_count, unsigned bound) : L(local_count), k(bound)
{
    if (k == 0 || L == 0)
        return;
    for (unsigned l = 0; l < L; ++l)
        frontier.insert(new cmb_node(1, l));
}

complement_set::complement_set(complement_set&& other) noexcept
    : L(other.L), k(other.k), frontier(std::move(other.frontier)), candidates(std::move(other.candidates)),
      covered(std::move(other.covered))
{
    other.frontier.clear();
    other.candidates.clear();
    other.covered.clear();
}

complement_set::~complement_set()
{
    free_nodes(frontier);
    free_nodes(candidates);
    free_nodes(covered);
}

// Files the parents of n (n plus one local) that are new: each becomes a
// candidate counting its uncovered sub-multisets other than n, and waits
// for each of them; a parent whose only such sub-multiset is n joins the
// frontier at once. When `joined` is given it receives those nodes.
static void expand_parents(complement_set& cs, const cmb_node* n, cmb_node_set_t* joined)
{
    static std::vector<cmb_node*> work_set;
    static std::vector<unsigned> rest;
    static cmb_node key(0);
    const std::size_t m = n->size() + 1;
    for (unsigned i = 0; i < cs.L; ++i) {
        key.locals.assign(n->locals.begin(), n->locals.end());
        key.locals.insert(std::upper_bound(key.locals.begin(), key.locals.end(), i), i);
        if (cs.candidates.count(&key))
            continue; // that candidate already counts n and waits for it
        cmb_node* p = new cmb_node(key.locals.begin(), key.locals.end());
        cs.candidates.insert(p);
        work_set.push_back(p);
    }
    while (!work_set.empty()) {
        cmb_node* p = work_set.back();
        work_set.pop_back();
        rest = p->locals;
        key.locals.resize(m - 1);
        do {
            std::copy(rest.begin(), rest.begin() + (m - 1), key.locals.begin());
            if (cmb_node_set_t::key_equal()(&key, n))
                continue;
            cmb_node* c = lookup(cs.frontier, &key);
            if (!c)
                c = lookup(cs.candidates, &key);
            assert(c != nullptr);
            c->waiting->push_back(p);
            ++*p->pending_count;
        } while (next_combination(rest.begin(), rest.begin() + (m - 1), rest.end()));
        if (*p->pending_count == 0 && promote(cs.candidates, cs.frontier, p) && joined)
            joined->insert(p);
    }
}

// Covers the frontier node n: its waiting candidates lose one uncovered
// sub-multiset each (joining the frontier at zero) and n moves to `covered`.
static void cover(complement_set& cs, const cmb_node* n, cmb_node_set_t* joined)
{
    for (cmb_node const* p : *n->waiting)
        if (--*p->pending_count == 0 && promote(cs.candidates, cs.frontier, p) && joined)
            joined->insert(p);
    n->waiting->clear(); // a covered node is never waited for again
    cs.frontier.erase(n);
    cs.covered.insert(n);
}

void complement_set::try_expand_remove(const cmb_node* n)
{
    if (n->size() < k)
        expand_parents(*this, n, nullptr);
}

void complement_set::remove(const cmb_node* n)
{
    try_expand_remove(n);
    cover(*this, n, nullptr);
}

void complement_set::diff_try_expand_remove(const cmb_node* n, cmb_node_set_t& result)
{
    if (n->size() < k)
        expand_parents(*this, n, &result);
}

cmb_node_set_t complement_set::diff_remove(const cmb_node* n)
{
    cmb_node_set_t result;
    diff_try_expand_remove(n, result);
    cover(*this, n, &result);
    return result;
}

std::pair<bool, cmb_node_set_t> complement_set::diff_insert(const cmb_node& m)
{
    cmb_node const* stored = lookup(frontier, &m);
    if (!stored)
        return {false, cmb_node_set_t()};
    return {true, diff_remove(stored)};
}

bool complement_set::insert(cmb_node& m)
{
    cmb_node const* stored = lookup(frontier, &m);
    if (!stored)
        return false;
    remove(stored);
    return true;
}

complement_vec::complement_vec(unsigned bound, unsigned shared_states, unsigned local_count)
    : k(bound), shared_count(shared_states), L(local_count), sets(shared_states)
{
}

complement_set& complement_vec::at(unsigned shared)
{
    assert(shared < shared_count);
    auto& slot = sets[shared];
    if (!slot)
        slot = std::make_unique<complement_set>(L, k);
    return *slot;
}

const complement_set* complement_vec::find(unsigned shared) const
{
    return shared < sets.size() ? sets[shared].get() : nullptr;
}

void complement_vec::clear()
{
    sets.clear();
    sets.resize(shared_count);
}

unsigned complement_vec::project_and_insert(const OState& s)
{
    static std::vector<std::unique_ptr<cmb_node>> prj; // prj[i-1]: the lookup key of size i
    static std::vector<unsigned> gg2;                  // the projection source
    if (k == 0)
        return 0;
    const std::size_t c = std::size_t(k) * s.unbounded.size() + s.bounded.size();
    if (c == 0)
        return 0;
    if (gg2.size() < c)
        gg2.resize(c, invalid_local);
    merge_mult(s.bounded.begin(), s.bounded.end(), s.unbounded.begin(), s.unbounded.end(), k, gg2.begin());
    while (prj.size() < k)
        prj.push_back(std::make_unique<cmb_node>(prj.size() + 1));
    complement_set& cs = at(s.shared);
    const auto first = gg2.begin();
    const auto last = gg2.begin() + c;
    unsigned count = 0;
    for (std::size_t i = 1; i <= std::min<std::size_t>(k, c); ++i) {
        cmb_node& key = *prj[i - 1];
        do {
            std::copy(first, first + i, key.locals.begin());
            if (cmb_node const* stored = lookup(cs.frontier, &key)) {
                cs.remove(stored);
                ++count;
            }
        } while (next_combination(first, first + i, last));
    }
    return count;
}

std::pair<bool, cmb_node_set_t> complement_vec::diff_insert(unsigned shared, const cmb_node& m)
{
    // An untouched set holds only its singletons on the frontier.
    if (!find(shared) && m.size() != 1)
        return {false, cmb_node_set_t()};
    return at(shared).diff_insert(m);
}

std::size_t complement_vec::lower_size() const
{
    std::size_t total = 0;
    for (const auto& cs : sets)
        if (cs)
            total += cs->covered.size();
    return total;
}

std::size_t complement_vec::upper_size() const
{
    const std::size_t untouched_frontier = (k != 0 && L != 0) ? L : 0;
    std::size_t total = 0;
    for (const auto& cs : sets)
        total += cs ? cs->frontier.size() : untouched_frontier;
    return total;
}

static void print_line(std::ostream& os, unsigned shared, const std::vector<unsigned>& locals)
{
    os << BState(shared, locals.begin(), locals.end(), false) << '\n';
}

void complement_vec::print_lower_set(std::ostream& os) const
{
    for (unsigned i = 0; i < sets.size(); ++i)
        if (sets[i])
            for (cmb_node const* n : sets[i]->covered)
                print_line(os, i, n->locals);
}

void complement_vec::print_upper_set(std::ostream& os) const
{
    for (unsigned i = 0; i < sets.size(); ++i) {
        if (sets[i]) {
            for (cmb_node const* n : sets[i]->frontier)
                print_line(os, i, n->locals);
        } else if (k != 0) {
            for (unsigned l = 0; l < L; ++l)
                print_line(os, i, std::vector<unsigned>{l});
        }
    }
}

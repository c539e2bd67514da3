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
void free_nodes(cmb_node_set_t& set)
{
    for (cmb_node const* n : set)
        delete n;
    set.clear();
}
} // namespace

complement_set::complement_set(unsigned local_count, unsigned bound) : L(local_count), k(bound) {}

complement_set::complement_set(complement_set&& other) noexcept
    : L(other.L), k(other.k), frontier(std::move(other.frontier)), covered(std::move(other.covered)),
      covered_locals(std::move(other.covered_locals))
{
    // Both destructors delete what their sets hold, so the source must end up empty or the nodes
    // would be freed twice.
    other.frontier.clear();
    other.covered.clear();
    other.covered_locals.clear();
}

complement_set::~complement_set()
{
    free_nodes(frontier);
    free_nodes(covered);
}

bool complement_set::on_frontier(const cmb_node& m) const
{
    // A singleton has no node in `frontier`; it counts as on it while its local is in range and
    // not covered.
    if (m.size() == 1)
        return k != 0 && m.locals[0] < L && !covered.count(&m);
    return frontier.count(&m) != 0;
}

std::size_t complement_set::frontier_size() const
{
    // Each covered local is listed once, so with L = 5 and two covered, three implicit singletons
    // remain.
    return (k != 0 ? L - covered_locals.size() : 0) + frontier.size();
}

// Whether every sub-multiset of the ascending multiset p one size smaller,
// other than n, is covered (n is about to be).
static bool other_children_covered(const complement_set& cs, const std::vector<unsigned>& p, const cmb_node& n)
{
    static thread_local cmb_node key(0);
    for (std::size_t j = 0; j < p.size(); ++j) {
        // For p = 1,1,2 the drops give {1,2}, {1,2} again and {1,1}; the repeat is skipped.
        if (j > 0 && p[j] == p[j - 1])
            continue; // the same sub-multiset as for j - 1
        key.locals.assign(p.begin(), p.begin() + j);
        key.locals.insert(key.locals.end(), p.begin() + j + 1, p.end());
        // n is excepted because cover adds it to `covered` only after the parents are checked.
        if (!cmb_node__eqstr()(&key, &n) && !cs.covered.count(&key))
            return false;
    }
    return true;
}

// Covers the frontier multiset m. Its parents (m plus one local) whose other
// sub-multisets one size smaller are all covered are then minimal uncovered:
// they join the frontier (and `joined`, when given). Only a local of m or a
// covered singleton can make such a parent (see the header).
void complement_set::cover(const cmb_node& m, cmb_node_set_t* joined)
{
    // A multiset of k locals has no parent within the bound.
    if (m.size() < k) {
        static thread_local std::vector<unsigned> parent;
        auto try_parent = [&](unsigned i) {
            parent.assign(m.locals.begin(), m.locals.end());
            // The parent must stay ascending, since hash and equality compare position by
            // position.
            parent.insert(std::upper_bound(parent.begin(), parent.end(), i), i);
            if (!other_children_covered(*this, parent, m))
                return;
            // Each parent is met once (the two loops below share no local),
            // and none is on the frontier yet: m, below it, was uncovered.
            cmb_node* p = new cmb_node(parent.begin(), parent.end());
            // The frontier owns the new node; `joined` only borrows the pointer.
            const bool fresh = frontier.insert(p).second;
            assert(fresh);
            (void)fresh;
            if (joined)
                joined->insert(p);
        };
        for (std::size_t j = 0; j < m.size(); ++j)
            if (j == 0 || m.locals[j] != m.locals[j - 1])
                try_parent(m.locals[j]);
        // A singleton's own local is not in this list yet, but the loop above has tried it.
        // Covering {2} after {0} with k = 2 files {2,2} there and {0,2} here.
        for (unsigned i : covered_locals)
            if (!std::binary_search(m.locals.begin(), m.locals.end(), i))
                try_parent(i);
    }
    cmb_node const* stored;
    if (m.size() == 1) {
        // An implicit singleton gets its node only now; a larger multiset keeps its frontier node,
        // which just changes sets.
        stored = new cmb_node(m);
        covered_locals.push_back(m.locals[0]);
    } else {
        const auto f = frontier.find(&m);
        stored = *f;
        frontier.erase(f);
    }
    covered.insert(stored);
}

std::pair<bool, cmb_node_set_t> complement_set::diff_insert(const cmb_node& m)
{
    if (!on_frontier(m))
        return {false, cmb_node_set_t()};
    cmb_node_set_t joined;
    cover(m, &joined);
    // The returned pointers stay owned by this set and must not be deleted by the caller.
    return {true, std::move(joined)};
}

bool complement_set::insert(const cmb_node& m)
{
    if (!on_frontier(m))
        return false;
    cover(m, nullptr);
    return true;
}

complement_vec::complement_vec(unsigned bound, unsigned shared_states, unsigned local_count)
    : k(bound), shared_count(shared_states), L(local_count)
{
}

complement_set& complement_vec::at(unsigned shared)
{
    assert(shared < shared_count);
    if (shared >= sets.size())
        sets.resize(shared + 1);
    // Growing the table moves only the owning pointers, so references returned earlier remain
    // valid.
    auto& slot = sets[shared];
    if (!slot)
        slot = std::make_unique<complement_set>(L, k);
    return *slot;
}

const complement_set* complement_vec::find(unsigned shared) const
{
    return shared < sets.size() ? sets[shared].get() : nullptr;
}

void complement_vec::clear() { sets.clear(); }

unsigned complement_vec::project_and_insert(const OState& s)
{
    static std::vector<std::unique_ptr<cmb_node>> prj; // prj[i-1]: the lookup key of size i
    if (k == 0)
        return 0;
    // The projection source: each local with the most threads a projection
    // holds of it (an omega local k).
    std::vector<local_cap_t> caps;
    std::size_t c = 0;
    auto b = s.bounded.begin();
    auto u = s.unbounded.begin();
    while (b != s.bounded.end() || u != s.unbounded.end()) {
        if (u == s.unbounded.end() || (b != s.bounded.end() && b->local < *u)) {
            caps.push_back({b->local, std::min(b->count, k)});
            ++b;
        } else {
            caps.push_back({*u, k});
            if (b != s.bounded.end() && b->local == *u)
                ++b;
            ++u;
        }
        c += caps.back().cap;
    }
    if (c == 0)
        return 0;
    while (prj.size() < k)
        prj.push_back(std::make_unique<cmb_node>(prj.size() + 1));
    complement_set& cs = at(s.shared);
    unsigned count = 0;
    for (std::size_t i = 1; i <= std::min<std::size_t>(k, c); ++i) {
        cmb_node& key = *prj[i - 1];
        for_each_sub_multiset(caps, i, [&](const std::vector<unsigned>& threads) {
            std::copy(threads.begin(), threads.end(), key.locals.begin());
            if (cs.insert(key))
                ++count;
            return true;
        });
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
    // Runs over every shared state, not just the table. With three of them, L = 4, k = 2 and only
    // {0} covered in one, that one gives 3 singletons plus {0,0}, and the total is 4 + 4 + 4 = 12.
    for (unsigned i = 0; i < shared_count; ++i) {
        const complement_set* cs = find(i);
        total += cs ? cs->frontier_size() : untouched_frontier;
    }
    return total;
}

static void print_line(std::ostream& os, unsigned shared, const std::vector<unsigned>& locals)
{
    os << BState(shared, locals.begin(), locals.end(), false) << '\n';
}

void complement_vec::print_lower_set(std::ostream& os) const
{
    // Shared states beyond the table have nothing covered, so the table's size is enough here.
    for (unsigned i = 0; i < sets.size(); ++i)
        if (sets[i])
            for (cmb_node const* n : sets[i]->covered)
                print_line(os, i, n->locals);
}

void complement_vec::print_upper_set(std::ostream& os) const
{
    for (unsigned i = 0; i < shared_count; ++i) {
        if (const complement_set* cs = find(i)) {
            cs->for_each_frontier([&](const std::vector<unsigned>& locals) {
                print_line(os, i, locals);
                // Returning false would end the enumeration early.
                return true;
            });
        } else if (k != 0) {
            // An untouched state has its whole frontier in singletons, printed without creating
            // its set.
            for (unsigned l = 0; l < L; ++l)
                print_line(os, i, std::vector<unsigned>{l});
        }
    }
}

#include "core/lowerset.h"

#include "core/combination.h"
#include "core/ostate.h"

#include <algorithm>
#include <cassert>

mu_list shared_cmb_deque;

void mu_list::append(list_t& batch)
{
    boost::mutex::scoped_lock lock(mutex);
    list->splice(list->end(), batch);
}

std::unique_ptr<mu_list::list_t> mu_list::take_all()
{
    auto fresh = std::make_unique<list_t>(); // allocated outside the lock
    boost::mutex::scoped_lock lock(mutex);
    list.swap(fresh);
    return fresh;
}

bool mu_list::empty()
{
    boost::mutex::scoped_lock lock(mutex);
    return list->empty();
}

namespace {

// One distinct local of a projection source: how often it occurs in the
// source's projections (its count, capped at the bound) and in those of a
// state whose projections are all stored.
struct capped_local_t {
    unsigned local;
    unsigned here;
    unsigned stored;
};

// The locals of s, each as often as a projection of size kk can hold it
// (an omega local kk times), ascending, in `out` (resized as needed).
std::size_t capped_locals(const OState& s, unsigned kk, std::vector<unsigned>& out)
{
    const std::size_t c = std::size_t(kk) * s.unbounded.size() + s.bounded.size();
    if (out.size() < c)
        out.resize(c, invalid_local);
    merge_mult(s.bounded.begin(), s.bounded.end(), s.unbounded.begin(), s.unbounded.end(), kk, out.begin());
    // A projection holds at most kk copies of a local: more copies in the
    // source only lengthen every step of the enumeration.
    return static_cast<std::size_t>(cap_repeats(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(c), kk) -
                                    out.begin());
}

// The distinct locals of v[0, n) with their counts there and in `stored`
// (the capped locals of a state whose projections are all stored; empty
// when there is none).
void count_locals(const std::vector<unsigned>& v, std::size_t n, const std::vector<unsigned>& stored,
                  std::size_t stored_n, std::vector<capped_local_t>& out)
{
    out.clear();
    std::size_t j = 0;
    for (std::size_t i = 0; i < n;) {
        const unsigned l = v[i];
        std::size_t e = i;
        while (e < n && v[e] == l)
            ++e;
        while (j < stored_n && stored[j] < l)
            ++j;
        unsigned before = 0;
        for (; j < stored_n && stored[j] == l; ++j)
            ++before;
        out.push_back({l, static_cast<unsigned>(e - i), before});
        i = e;
    }
}

} // namespace

lowerset_vec::lowerset_vec(unsigned bound, unsigned shared_states) : k(bound), shared_count(shared_states) {}

lowerset_vec::~lowerset_vec() { clear(); }

void lowerset_vec::clear()
{
    for (auto& set : sets)
        if (set)
            for (cmb_node const* n : *set)
                delete n;
    sets.clear();
    total = 0;
}

const cmb_node_set_t* lowerset_vec::find(unsigned shared) const
{
    return shared < sets.size() ? sets[shared].get() : nullptr;
}

unsigned lowerset_vec::project_and_insert(const OState& s, mu_list& out, bool publish, int bound,
                                          const OState* stored)
{
    // Scratch kept between calls: prj[i-1] is a lookup node of size i, gg2
    // the projection source, gg_stored the locals of `stored`.
    static std::vector<std::unique_ptr<cmb_node>> prj;
    static std::vector<unsigned> gg2, gg_stored;
    static std::vector<capped_local_t> distinct;

    const unsigned kk = bound == -1 ? k : static_cast<unsigned>(bound);
    if (kk == 0 || s.size() == 0)
        return 0;
    const std::size_t c = capped_locals(s, kk, gg2);
    while (prj.size() < kk)
        prj.push_back(std::make_unique<cmb_node>(prj.size() + 1));

    assert(s.shared < shared_count);
    if (s.shared >= sets.size())
        sets.resize(s.shared + 1);
    auto& set = sets[s.shared];
    if (!set)
        set = std::make_unique<cmb_node_set_t>();

    const auto v = gg2.begin();
    const auto v_end = v + static_cast<std::ptrdiff_t>(c);
    const std::size_t largest = std::min<std::size_t>(kk, c);
    unsigned found = 0;
    mu_list::list_t batch;
    auto insert_probe = [&](const cmb_node& probe) {
        if (set->find(&probe) != set->end())
            return;
        auto node = std::make_unique<cmb_node>(probe);
        set->insert(node.get());
        cmb_node const* n = node.release();
        ++found;
        if (publish)
            batch.emplace_back(s.shared, n);
    };
    if (largest <= 2) {
        // The singletons, then the pairs in lexicographic order: what the
        // general enumeration below visits, without its rotations, and
        // without those that are projections of `stored` too (when it has
        // the shared state of s: projections are stored per shared state).
        const bool same = stored != nullptr && stored->shared == s.shared;
        const std::size_t stored_n = same ? capped_locals(*stored, kk, gg_stored) : 0;
        count_locals(gg2, c, gg_stored, stored_n, distinct);
        cmb_node& one = *prj[0];
        for (const capped_local_t& a : distinct)
            if (a.stored == 0) {
                one.locals[0] = a.local;
                insert_probe(one);
            }
        if (largest == 2) {
            cmb_node& two = *prj[1];
            for (std::size_t i = 0; i < distinct.size(); ++i) {
                const capped_local_t& a = distinct[i];
                two.locals[0] = a.local;
                if (a.here == 2 && a.stored < 2) {
                    two.locals[1] = a.local;
                    insert_probe(two);
                }
                for (std::size_t j = i + 1; j < distinct.size(); ++j)
                    if (a.stored == 0 || distinct[j].stored == 0) {
                        two.locals[1] = distinct[j].local;
                        insert_probe(two);
                    }
            }
        }
    } else {
        for (std::size_t i = 1; i <= largest; ++i) {
            cmb_node& probe = *prj[i - 1];
            const auto mid = v + static_cast<std::ptrdiff_t>(i);
            do {
                std::copy(v, mid, probe.locals.begin());
                insert_probe(probe);
            } while (next_combination(v, mid, v_end));
        }
    }
    total += found;
    if (!batch.empty())
        out.append(batch);
    return found;
}

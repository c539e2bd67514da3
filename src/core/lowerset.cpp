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

unsigned lowerset_vec::project_and_insert(const OState& s, mu_list& out, bool publish, int bound)
{
    // Scratch kept between calls: prj[i-1] is a lookup node of size i, gg2
    // the projection source.
    static std::vector<std::unique_ptr<cmb_node>> prj;
    static std::vector<unsigned> gg2;

    const unsigned kk = bound == -1 ? k : static_cast<unsigned>(bound);
    std::size_t c = std::size_t(kk) * s.unbounded.size() + s.bounded.size();
    if (c == 0 || kk == 0)
        return 0;

    if (gg2.size() < c)
        gg2.resize(c, invalid_local);
    merge_mult(s.bounded.begin(), s.bounded.end(), s.unbounded.begin(), s.unbounded.end(), kk, gg2.begin());
    // A projection holds at most kk copies of a local: more copies in the
    // source only lengthen every step of the enumeration.
    c = static_cast<std::size_t>(cap_repeats(gg2.begin(), gg2.begin() + static_cast<std::ptrdiff_t>(c), kk) - gg2.begin());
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
        // general enumeration below visits, without its rotations.
        cmb_node& one = *prj[0];
        for (auto a = v; a != v_end; a = std::upper_bound(a, v_end, *a)) {
            one.locals[0] = *a;
            insert_probe(one);
        }
        if (largest == 2) {
            cmb_node& two = *prj[1];
            for (auto a = v; a != v_end; ++a) {
                if (a != v && *std::prev(a) == *a)
                    continue;
                two.locals[0] = *a;
                for (auto b = std::next(a); b != v_end; b = std::upper_bound(b, v_end, *b)) {
                    two.locals[1] = *b;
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

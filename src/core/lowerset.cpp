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

// The locals of s, ascending, each with the most threads a projection of
// size kk holds of it (an omega local kk), in `out`; returns the sum of
// those caps. A projection holds at most kk copies of a local: more
// copies in the source would only lengthen the enumeration.
std::size_t capped_locals(const OState& s, unsigned kk, std::vector<local_cap_t>& out)
{
    out.clear();
    std::size_t total = 0;
    auto b = s.bounded.begin();
    auto u = s.unbounded.begin();
    while (b != s.bounded.end() || u != s.unbounded.end()) {
        local_cap_t c;
        if (u == s.unbounded.end() || (b != s.bounded.end() && b->local < *u)) {
            c = {b->local, std::min(b->count, kk)};
            ++b;
        } else {
            c = {*u, kk};
            if (b != s.bounded.end() && b->local == *u)
                ++b;
            ++u;
        }
        total += c.cap;
        out.push_back(c);
    }
    return total;
}

// The distinct locals of `caps` with their caps there and in `stored` (the
// capped locals of a state whose projections are all stored; empty when
// there is none).
void count_locals(const std::vector<local_cap_t>& caps, const std::vector<local_cap_t>& stored,
                  std::vector<capped_local_t>& out)
{
    out.clear();
    auto j = stored.begin();
    for (const local_cap_t& c : caps) {
        while (j != stored.end() && j->local < c.local)
            ++j;
        const unsigned before = j != stored.end() && j->local == c.local ? j->cap : 0;
        out.push_back({c.local, c.cap, before});
    }
}

// Inserts lookup nodes into the store of one shared state: a node not there
// yet is copied in, counted, and with `publish` kept for the hand-over.
struct probe_inserter_t {
    cmb_node_set_t& set;
    bool publish;
    unsigned shared;
    unsigned found = 0;
    mu_list::list_t batch;

    void operator()(const cmb_node& probe)
    {
        if (set.find(&probe) != set.end())
            return;
        auto node = std::make_unique<cmb_node>(probe);
        set.insert(node.get());
        cmb_node const* n = node.release();
        ++found;
        if (publish)
            batch.emplace_back(shared, n);
    }
};

typedef std::vector<std::unique_ptr<cmb_node>> probes_t; // probes[i-1] has size i

// The projections of size one and, with `largest` 2, two: the singletons,
// then the pairs in lexicographic order, as the general enumeration visits
// them, without those that are projections of the stored state too.
void insert_singletons_and_pairs(const std::vector<capped_local_t>& distinct, std::size_t largest,
                                 const probes_t& probes, probe_inserter_t& insert)
{
    cmb_node& one = *probes[0];
    for (const capped_local_t& a : distinct)
        if (a.stored == 0) {
            one.locals[0] = a.local;
            insert(one);
        }
    if (largest < 2)
        return;
    cmb_node& two = *probes[1];
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        const capped_local_t& a = distinct[i];
        two.locals[0] = a.local;
        if (a.here == 2 && a.stored < 2) {
            two.locals[1] = a.local;
            insert(two);
        }
        for (std::size_t j = i + 1; j < distinct.size(); ++j)
            if (a.stored == 0 || distinct[j].stored == 0) {
                two.locals[1] = distinct[j].local;
                insert(two);
            }
    }
}

// Every sub-multiset of `caps` of sizes 1..largest.
void insert_sub_multisets(const std::vector<local_cap_t>& caps, std::size_t largest, const probes_t& probes,
                          probe_inserter_t& insert)
{
    for (std::size_t i = 1; i <= largest; ++i) {
        cmb_node& probe = *probes[i - 1];
        for_each_sub_multiset(caps, i, [&](const std::vector<unsigned>& threads) {
            std::copy(threads.begin(), threads.end(), probe.locals.begin());
            insert(probe);
            return true;
        });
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
    // Scratch kept between calls: prj[i-1] is a lookup node of size i,
    // `caps` the projection source, `caps_stored` the locals of `stored`.
    static probes_t prj;
    static std::vector<local_cap_t> caps, caps_stored;
    static std::vector<capped_local_t> distinct;

    const unsigned kk = bound == -1 ? k : static_cast<unsigned>(bound);
    if (kk == 0 || s.size() == 0)
        return 0;
    const std::size_t c = capped_locals(s, kk, caps);
    while (prj.size() < kk)
        prj.push_back(std::make_unique<cmb_node>(prj.size() + 1));

    assert(s.shared < shared_count);
    if (s.shared >= sets.size())
        sets.resize(s.shared + 1);
    auto& set = sets[s.shared];
    if (!set)
        set = std::make_unique<cmb_node_set_t>();

    const std::size_t largest = std::min<std::size_t>(kk, c);
    probe_inserter_t insert{*set, publish, s.shared, 0, {}};
    if (largest <= 2) {
        // Projections are stored per shared state: those of `stored` are
        // skipped only when it has the shared state of s.
        caps_stored.clear();
        if (stored != nullptr && stored->shared == s.shared)
            capped_locals(*stored, kk, caps_stored);
        count_locals(caps, caps_stored, distinct);
        insert_singletons_and_pairs(distinct, largest, prj, insert);
    } else {
        insert_sub_multisets(caps, largest, prj, insert);
    }
    total += insert.found;
    if (!insert.batch.empty())
        out.append(insert.batch);
    return insert.found;
}

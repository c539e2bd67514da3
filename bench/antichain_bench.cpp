// Micro-benchmarks of the minimal-element store and the k-cover complement.
//
// The LGE benchmarks keep a fixed small part of the covering graph around
// the query and grow the number of states hanging on an unrelated node: the
// query cost must stay flat. The linear scan over the same states is the
// baseline it avoids.
#include "core/antichain.h"
#include "core/complement.h"
#include "core/ostate.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace
{
typedef std::vector<unsigned> vec_t;

constexpr unsigned big_support = 8; // the big node's support is {0..7}

// Appends every way of putting `left` threads into the locals from `local`
// to big_support - 1, each at least once, until n states exist.
void compositions(vec_t& prefix, unsigned local, unsigned left, std::size_t n,
                  std::vector<std::unique_ptr<BState>>& out)
{
    if (out.size() >= n)
        return;
    if (local + 1 == big_support) {
        prefix.insert(prefix.end(), left, local);
        out.push_back(std::make_unique<BState>(0, prefix.begin(), prefix.end(), false));
        prefix.resize(prefix.size() - left);
        return;
    }
    for (unsigned c = 1; c + (big_support - 1 - local) <= left; ++c) {
        prefix.insert(prefix.end(), c, local);
        compositions(prefix, local + 1, left - c, n, out);
        prefix.resize(prefix.size() - c);
    }
}

// n distinct states of shared state 0 over the support {0..7}, all with the
// same number of threads, hence pairwise incomparable.
std::vector<std::unique_ptr<BState>> big_node_states(std::size_t n)
{
    // The fewest threads whose compositions into 8 positive parts reach n.
    unsigned total = big_support;
    for (double count = 1; count < double(n); ++total)
        count = count * total / (total - big_support + 1);
    std::vector<std::unique_ptr<BState>> r;
    vec_t prefix;
    compositions(prefix, 0, total, n, r);
    return r;
}

struct store_fixture_t {
    std::vector<std::unique_ptr<BState>> states;
    antichain_t a;
    explicit store_fixture_t(std::size_t n) : states(big_node_states(n))
    {
        BState::S = 1;
        BState::L = 12;
        for (const auto& s : states)
            a.insert_incomparable(s.get());
        // The small neighbourhood of the queries.
        for (const char* text : {"0|8", "0|9,9", "0|8,8,9,10", "0|10,11"}) {
            states.push_back(std::make_unique<BState>(text, false));
            a.insert_incomparable(states.back().get());
        }
    }
};

void BM_LGE_below_query_off_the_big_node(benchmark::State& st)
{
    store_fixture_t f(st.range(0));
    const BState q("0|8,9,9,9", false); // support {8,9} has no node
    for (auto _ : st)
        benchmark::DoNotOptimize(f.a.LGE(&q, antichain_t::less_eq));
    st.counters["stored"] = f.a.M.size();
}
BENCHMARK(BM_LGE_below_query_off_the_big_node)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_LGE_above_query_on_own_node(benchmark::State& st)
{
    store_fixture_t f(st.range(0));
    const BState q("0|8", false); // starts on the node {8}
    for (auto _ : st)
        benchmark::DoNotOptimize(f.a.LGE(&q, antichain_t::greater_eq));
    st.counters["stored"] = f.a.M.size();
}
BENCHMARK(BM_LGE_above_query_on_own_node)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_relation_off_the_big_node(benchmark::State& st)
{
    store_fixture_t f(st.range(0));
    const BState q("0|9,10", false);
    for (auto _ : st)
        benchmark::DoNotOptimize(f.a.relation(&q));
    st.counters["stored"] = f.a.M.size();
}
BENCHMARK(BM_relation_off_the_big_node)->Arg(1000)->Arg(10000)->Arg(100000);

// A query whose walk reaches the big node checks every state on it.
void BM_LGE_below_query_over_the_big_node(benchmark::State& st)
{
    store_fixture_t f(st.range(0));
    const BState q("0|0,1,2,3,4,5,6,7,8", false);
    for (auto _ : st)
        benchmark::DoNotOptimize(f.a.LGE(&q, antichain_t::less_eq));
    st.counters["stored"] = f.a.M.size();
}
BENCHMARK(BM_LGE_below_query_over_the_big_node)->Arg(1000)->Arg(10000)->Arg(100000);

// Baseline: the same query as the first benchmark by a scan over all states.
void BM_linear_scan_below_query(benchmark::State& st)
{
    store_fixture_t f(st.range(0));
    const BState q("0|8,9,9,9", false);
    for (auto _ : st) {
        std::size_t found = 0;
        for (const auto& s : f.states)
            found += s->local <= q.local;
        benchmark::DoNotOptimize(found);
    }
    st.counters["stored"] = f.a.M.size();
}
BENCHMARK(BM_linear_scan_below_query)->Arg(1000)->Arg(10000)->Arg(100000);

// A minimal store over all supports of at most two of 16 locals (one state
// each); then a round trip that links and unlinks a node of a new support,
// evicting nothing, and one that lands on an existing node.
struct graph_fixture_t {
    std::vector<std::unique_ptr<BState>> states;
    antichain_t a;
    graph_fixture_t()
    {
        BState::S = 1;
        BState::L = 20;
        for (unsigned x = 0; x < 16; ++x)
            for (unsigned y = x + 1; y < 16; ++y) {
                const vec_t l{x, x, y, y};
                states.push_back(std::make_unique<BState>(0, l.begin(), l.end(), false));
                a.case_insert(states.back().get());
            }
    }
};

void BM_case_insert_erase_new_node(benchmark::State& st)
{
    graph_fixture_t f;
    const BState s("0|1,2,3,17", false); // above nothing stored, below nothing
    for (auto _ : st) {
        benchmark::DoNotOptimize(f.a.case_insert(&s));
        f.a.erase(&s);
    }
    st.counters["nodes"] = f.a.G.nodes.size();
}
BENCHMARK(BM_case_insert_erase_new_node);

void BM_case_insert_erase_existing_node(benchmark::State& st)
{
    graph_fixture_t f;
    const BState s("0|4,4,4,9", false); // support {4,9} has a node; incomparable with 4,4,9,9
    for (auto _ : st) {
        benchmark::DoNotOptimize(f.a.case_insert(&s));
        f.a.erase(&s);
    }
    st.counters["nodes"] = f.a.G.nodes.size();
}
BENCHMARK(BM_case_insert_erase_existing_node);

// Covering every singleton of a fresh set, one diff_insert each: with k = 2
// this files all L(L+1)/2 pairs; reported per singleton.
void BM_complement_cover_all_singletons(benchmark::State& st)
{
    const unsigned L = st.range(0);
    std::vector<std::unique_ptr<cmb_node>> keys;
    for (unsigned l = 0; l < L; ++l)
        keys.push_back(std::make_unique<cmb_node>(1, l));
    for (auto _ : st) {
        complement_set cs(L, 2);
        for (const auto& key : keys)
            benchmark::DoNotOptimize(cs.diff_insert(*key));
    }
    st.SetItemsProcessed(st.iterations() * L);
}
BENCHMARK(BM_complement_cover_all_singletons)->Arg(50)->Arg(200);

// Projections of random forward states (up to 6 bounded threads and one
// unbounded local over 200 locals) into a vector of 1000 shared states.
void BM_complement_project_and_insert(benchmark::State& st)
{
    const unsigned S = 1000, L = 200;
    std::mt19937 rng(7);
    std::vector<OState> states;
    for (int i = 0; i < 4096; ++i) {
        vec_t bounded(1 + rng() % 6);
        for (unsigned& l : bounded)
            l = rng() % L;
        std::sort(bounded.begin(), bounded.end());
        vec_t unbounded;
        if (rng() % 2) {
            const unsigned u = rng() % L;
            if (!std::binary_search(bounded.begin(), bounded.end(), u))
                unbounded.push_back(u);
        }
        states.emplace_back(rng() % S, bounded.begin(), bounded.end(), unbounded.begin(), unbounded.end());
    }
    std::size_t i = 0;
    complement_vec cv(2, S, L);
    for (auto _ : st) {
        if (i == states.size()) {
            st.PauseTiming();
            cv.clear();
            i = 0;
            st.ResumeTiming();
        }
        benchmark::DoNotOptimize(cv.project_and_insert(states[i++]));
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_complement_project_and_insert);
} // namespace

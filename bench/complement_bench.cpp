// Micro-benchmarks of the k-cover complement updates beyond the singletons
// (antichain_bench.cpp covers singletons and project_and_insert at k = 2):
// covering every pair once the singletons are covered (k = 2: each pair
// leaves the frontier), the same with k = 3, where each covered pair files
// and links its triples, and a diff_insert of a multiset that is not on the
// frontier (the lookup-only path the backward search takes most often).
#include "core/cmb_node.h"
#include "core/complement.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
std::vector<std::unique_ptr<cmb_node>> all_multisets(unsigned L, unsigned size)
{
    std::vector<std::unique_ptr<cmb_node>> r;
    std::vector<unsigned> v(size, 0);
    while (true) {
        r.push_back(std::make_unique<cmb_node>(v.begin(), v.end()));
        // Next ascending vector with repeats over 0..L-1.
        std::size_t i = size;
        while (i > 0 && v[i - 1] == L - 1)
            --i;
        if (i == 0)
            return r;
        const unsigned x = v[i - 1] + 1;
        for (std::size_t j = i - 1; j < size; ++j)
            v[j] = x;
    }
}

// A fresh set of width L with every singleton covered (not timed), then
// every pair covered by diff_insert (timed); reported per pair.
void cover_pairs(benchmark::State& st, unsigned k)
{
    const unsigned L = static_cast<unsigned>(st.range(0));
    const auto singles = all_multisets(L, 1);
    const auto pairs = all_multisets(L, 2);
    std::size_t joined = 0;
    for (auto _ : st) {
        st.PauseTiming();
        auto cs = std::make_unique<complement_set>(L, k);
        for (const auto& s : singles)
            cs->diff_insert(*s);
        st.ResumeTiming();
        for (const auto& p : pairs)
            joined += cs->diff_insert(*p).second.size();
        st.PauseTiming();
        cs.reset(); // freeing the nodes is not part of the update
        st.ResumeTiming();
    }
    st.counters["joined/pair"] =
        benchmark::Counter(static_cast<double>(joined) / static_cast<double>(st.iterations() * pairs.size()));
    st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * pairs.size()));
}

void BM_complement_cover_pairs_k2(benchmark::State& st) { cover_pairs(st, 2); }
BENCHMARK(BM_complement_cover_pairs_k2)->Arg(20)->Arg(80);

void BM_complement_cover_pairs_k3(benchmark::State& st) { cover_pairs(st, 3); }
BENCHMARK(BM_complement_cover_pairs_k3)->Arg(10)->Arg(20);

// diff_insert of triples that are not on the frontier of a vector whose set
// at shared state 0 has its singletons covered: only lookups.
void BM_complement_vec_diff_insert_miss(benchmark::State& st)
{
    const unsigned L = 60;
    complement_vec cv(3, 4, L);
    for (const auto& s : all_multisets(L, 1))
        cv.diff_insert(0, *s);
    const auto triples = all_multisets(L, 3); // not filed yet: their pairs are uncovered
    std::size_t i = 0, hits = 0;
    for (auto _ : st)
        hits += cv.diff_insert(0, *triples[i++ % triples.size()]).first;
    st.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_complement_vec_diff_insert_miss);
} // namespace

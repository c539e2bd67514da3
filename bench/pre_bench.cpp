// Micro-benchmarks of the predecessor computation `Pre` of the backward
// search, on three net shapes:
//  - chains: the shape of the converted Petri-net models, rules that are
//    chains of pass-through shared states from an idle state back to it, so
//    one call expands every chain backwards inside the call;
//  - dense: one shared state with a thread transition between every pair of
//    locals (horizontal), so every thread of the query has L-1 predecessors;
//  - broadcast: broadcasts into a local that the query holds m threads of,
//    so each one yields m+1 predecessors (j = 0..m threads came from it).
// Each iteration frees the predecessors it got, as the search does with the
// ones it does not keep.
#include "backward/pre.h"
#include "core/bstate.h"
#include "core/types.h"
#include "model/net.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace
{
void start_net(unsigned S, unsigned L)
{
    silence(preinf);
    net.reset();
    BState::S = OState::S = S;
    BState::L = OState::L = L;
    net.init = OState(0);
    net.init.unbounded.insert(0);
}

// Runs Pre on the queries in turn; reports predecessors per call.
void run_pre(benchmark::State& st, const std::vector<BState>& queries)
{
    net.index_transitions();
    std::size_t i = 0, found = 0;
    for (auto _ : st) {
        Breached_p_t r = Pre(queries[i++ % queries.size()], net);
        found += r.size();
        for (BState const* p : r)
            delete p;
    }
    st.counters["pre/call"] = benchmark::Counter(static_cast<double>(found) / static_cast<double>(st.iterations()));
    st.SetItemsProcessed(static_cast<std::int64_t>(found));
}

// `rules` chains from idle (shared 1) back to idle over 30 places (locals
// 1..30, pool 0, sink 31): take one or two tokens, put one or two back.
void BM_Pre_chains(benchmark::State& st)
{
    constexpr unsigned places = 30, pool = 0, sink = places + 1, idle = 1;
    const unsigned rules = static_cast<unsigned>(st.range(0));
    std::mt19937 rng(11);
    unsigned next_shared = idle + 1;
    std::vector<std::pair<Thread_State, Thread_State>> moves_all;
    for (unsigned r = 0; r < rules; ++r) {
        std::vector<std::pair<unsigned, unsigned>> moves;
        for (unsigned n = 1 + rng() % 2; n > 0; --n)
            moves.push_back({1 + rng() % places, sink});
        for (unsigned n = 1 + rng() % 2; n > 0; --n)
            moves.push_back({pool, 1 + rng() % places});
        unsigned from = idle;
        for (std::size_t m = 0; m < moves.size(); ++m) {
            const unsigned to = m + 1 == moves.size() ? idle : next_shared++;
            moves_all.push_back({{from, moves[m].first}, {to, moves[m].second}});
            from = to;
        }
    }
    start_net(next_shared, sink + 1);
    for (const auto& [source, target] : moves_all)
        net.store_transition(source, target, thread_transition);
    // Idle states with 2..6 tokens on random places.
    std::vector<BState> queries;
    for (int q = 0; q < 64; ++q) {
        std::vector<unsigned> l(2 + rng() % 5);
        for (unsigned& x : l)
            x = 1 + rng() % places;
        queries.emplace_back(idle, l.begin(), l.end(), false);
    }
    run_pre(st, queries);
}
BENCHMARK(BM_Pre_chains)->Arg(20)->Arg(200);

void BM_Pre_dense(benchmark::State& st)
{
    const unsigned L = static_cast<unsigned>(st.range(0));
    start_net(1, L);
    for (unsigned a = 0; a < L; ++a)
        for (unsigned b = 0; b < L; ++b)
            if (a != b)
                net.store_transition({0, a}, {0, b}, thread_transition);
    std::mt19937 rng(12);
    std::vector<BState> queries;
    for (int q = 0; q < 64; ++q) {
        std::vector<unsigned> l(3);
        for (unsigned& x : l)
            x = rng() % L;
        queries.emplace_back(0, l.begin(), l.end(), false);
    }
    run_pre(st, queries);
}
BENCHMARK(BM_Pre_dense)->Arg(16)->Arg(64);

// Shared 0 -> 1 by a broadcast from each of 8 locals into local 0; the
// query holds m threads in local 0 and one in local 9.
void BM_Pre_broadcast(benchmark::State& st)
{
    const unsigned m = static_cast<unsigned>(st.range(0));
    start_net(2, 10);
    for (unsigned l = 1; l <= 8; ++l)
        net.store_transition({0, l}, {1, 0}, broadcast_transition);
    std::vector<unsigned> l(m, 0);
    l.push_back(9);
    std::vector<BState> queries;
    queries.emplace_back(1, l.begin(), l.end(), false);
    run_pre(st, queries);
}
BENCHMARK(BM_Pre_broadcast)->Arg(2)->Arg(8);
} // namespace

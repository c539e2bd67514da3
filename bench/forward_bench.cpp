// Micro-benchmarks of the forward successor computation and the projection
// store, on a generated net shaped like the converted Petri-net models: one
// idle shared state, rules that are chains of pass-through shared states
// (take tokens, then put tokens back) and forward states with a pool and a
// sink local that are unbounded plus a handful of counted tokens.
#include "core/lowerset.h"
#include "core/ostate.h"
#include "forward/post.h"
#include "model/net.h"
#include "run/settings.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr unsigned places = 29, pool = 0, sink = places + 1, flag = places + 2, idle = 1;

// Builds `rules` chains from `idle` back to `idle` into the global net.
void build_net(unsigned rules, std::mt19937& rng)
{
    net.reset();
    BState::L = OState::L = flag + 1;
    unsigned next_shared = idle + 1;
    for (unsigned r = 0; r < rules; ++r) {
        std::vector<std::pair<unsigned, unsigned>> moves; // (from, to) locals
        for (unsigned n = 1 + rng() % 2; n > 0; --n)
            moves.push_back({1 + rng() % places, sink});
        for (unsigned n = 1 + rng() % 2; n > 0; --n)
            moves.push_back({pool, 1 + rng() % places});
        unsigned from = idle;
        for (std::size_t i = 0; i < moves.size(); ++i) {
            const unsigned to = i + 1 == moves.size() ? idle : next_shared++;
            net.store_transition({from, moves[i].first}, {to, moves[i].second}, thread_transition);
            from = to;
        }
    }
    BState::S = OState::S = next_shared;
    net.index_transitions();
    net.init = OState(0);
    net.init.unbounded.insert(pool);
    kfw = -1;
}

std::vector<std::unique_ptr<OState>> sample_states(unsigned count, unsigned tokens, std::mt19937& rng)
{
    std::vector<std::unique_ptr<OState>> states;
    for (unsigned i = 0; i < count; ++i) {
        auto s = std::make_unique<OState>(idle);
        s->unbounded = {pool, sink};
        if (rng() % 2)
            s->unbounded.insert(1 + rng() % places);
        for (unsigned t = 0; t < tokens; ++t) {
            const unsigned p = 1 + rng() % places;
            if (!s->unbounded.count(p))
                s->bounded.add(p);
        }
        states.push_back(std::move(s));
    }
    return states;
}

// Successors of states whose projections are mostly known already: the
// steady state of a long forward search.
void BM_Post(benchmark::State& state)
{
    std::mt19937 rng(1);
    build_net(static_cast<unsigned>(state.range(0)), rng);
    const auto states = sample_states(256, 8, rng);
    lowerset_vec store(2, static_cast<unsigned>(BState::S));
    mu_list out;
    std::size_t i = 0, successors = 0;
    for (auto _ : state) {
        ostate_set_t r = Post(states[i++ % states.size()].get(), net, store, out, true);
        successors += r.size();
        for (OState const* t : r)
            delete t;
        out.take_all();
    }
    state.counters["succ/call"] = benchmark::Counter(static_cast<double>(successors) / state.iterations());
    state.counters["projections"] = static_cast<double>(store.size());
}
BENCHMARK(BM_Post)->Arg(100)->Arg(1000);

// Projecting a state whose projections are all stored: lookups only.
void BM_ProjectKnown(benchmark::State& state)
{
    std::mt19937 rng(2);
    const auto states = sample_states(256, static_cast<unsigned>(state.range(0)), rng);
    lowerset_vec store(2, idle + 1);
    mu_list out;
    for (const auto& s : states)
        store.project_and_insert(*s, out, false);
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.project_and_insert(*states[i++ % states.size()], out, true));
}
BENCHMARK(BM_ProjectKnown)->Arg(4)->Arg(8)->Arg(16);

// Filling an empty store: allocation of the new nodes and the hand-over.
void BM_ProjectFresh(benchmark::State& state)
{
    std::mt19937 rng(3);
    const auto states = sample_states(64, 8, rng);
    std::size_t stored = 0;
    for (auto _ : state) {
        lowerset_vec store(2, idle + 1);
        mu_list out;
        for (const auto& s : states)
            stored += store.project_and_insert(*s, out, true);
    }
    state.counters["new/iter"] = benchmark::Counter(static_cast<double>(stored) / state.iterations());
    state.SetItemsProcessed(static_cast<std::int64_t>(stored));
}
BENCHMARK(BM_ProjectFresh);

} // namespace

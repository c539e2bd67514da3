// Measures the explorer on nets in the text form of bench/pnml_to_net.py:
// per net, the breadth-first exploration within a budget of markings and
// seconds (markings per second, bytes per marking, the packed width of a
// marking, how often fields widened, how many places a marking marks), then
// random walks for a number of steps (steps per second). One line per net:
//
//   explore_nets [--markings N] [--seconds S] [--walk-steps N]
//                [--encoding automatic|dense|listed] NET...
//
// Times are wall-clock seconds of this process alone; nothing here is a
// test, and no figure is checked.
#include "explore/breadth_first.h"
#include "explore/random_walk.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

namespace {

petri_net_t read_net(const char* path)
{
    std::ifstream in(path);
    std::string word;
    std::size_t places = 0, transitions = 0;
    if (!(in >> word >> places) || word != "places")
        throw std::runtime_error(std::string(path) + ": no \"places N\"");
    petri_net_t net;
    for (unsigned p = 0; p < places; ++p) {
        std::uint32_t m = 0;
        in >> m >> word;
        net.places.push_back(word);
        net.init.push_back({0, p, m, false});
    }
    if (!(in >> word >> transitions) || word != "transitions")
        throw std::runtime_error(std::string(path) + ": no \"transitions N\"");
    for (std::size_t t = 0; t < transitions; ++t) {
        petri_transition_t tr;
        std::map<unsigned, std::int64_t> delta;
        std::size_t k = 0;
        in >> tr.id >> k;
        for (std::size_t i = 0; i < k; ++i) {
            unsigned p = 0;
            std::uint32_t w = 0;
            in >> p >> w;
            tr.guards.push_back({p, w});
            delta[p] -= w;
        }
        in >> k;
        for (std::size_t i = 0; i < k; ++i) {
            unsigned p = 0;
            std::uint32_t w = 0;
            in >> p >> w;
            delta[p] += w;
        }
        for (const auto& [p, d] : delta)
            if (d != 0)
                tr.updates.push_back({0, p, {}, d});
        net.transitions.push_back(std::move(tr));
    }
    if (!in)
        throw std::runtime_error(std::string(path) + ": truncated");
    return net;
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const char* base_name(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

void measure(const char* path, std::uint64_t markings, double seconds, std::uint64_t walk_steps,
             marking_encoding_t encoding)
{
    const petri_net_t net = read_net(path);
    const explore_net_t compiled = compile_net(net);
    explore_settings_t budget;
    budget.max_markings = markings;
    budget.encoding = encoding;
    const auto start = std::chrono::steady_clock::now();
    budget.stop = [&] { return seconds_since(start) > seconds; };
    const exploration_t x = explore_breadth_first(compiled, nullptr, budget);
    const double t = seconds_since(start);
    const explore_result_t& r = x.result;
    walk_settings_t ws;
    ws.max_steps = walk_steps;
    ws.max_depth = 10000;
    const auto walk_start = std::chrono::steady_clock::now();
    const walk_result_t w = random_walks(compiled, nullptr, ws);
    const double wt = seconds_since(walk_start);
    // How full the markings are: the places that hold tokens, over a sample.
    double nonzero = 0;
    std::uint64_t sampled = 0;
    if (x.store && x.store->size() > 0) {
        std::vector<tokens_t> m(compiled.places);
        const std::uint64_t step = std::max<std::uint64_t>(1, x.store->size() / 10000);
        for (std::uint64_t id = 0; id < x.store->size(); id += step, ++sampled) {
            x.store->decode(static_cast<marking_id_t>(id), m.data());
            for (const tokens_t v : m)
                nonzero += v != 0;
        }
    }
    std::printf("%-40s P %6u T %6u | %-22s markings %10llu in %6.2f s: %9.0f /s, %6.1f B/marking (record %u B, "
                "%llu layouts, %u slots), %6.1f firings/marking, %7.1f places marked | walks %9.0f steps/s\n",
                base_name(path), compiled.places, compiled.transitions, explore_status_name(r.status),
                static_cast<unsigned long long>(r.markings), t, r.markings / t,
                r.markings ? double(r.bytes) / double(r.markings) : 0.0, x.store ? x.store->stride : 0,
                static_cast<unsigned long long>(x.store ? x.store->ctr_relayouts : 0), x.store ? x.store->layout.slots : 0,
                r.expanded ? double(r.firings) / double(r.expanded) : 0.0, sampled ? nonzero / double(sampled) : 0.0,
                wt > 0 ? w.steps / wt : 0.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    std::uint64_t markings = 2000000, walk_steps = 2000000;
    marking_encoding_t encoding = marking_encoding_t::automatic;
    double seconds = 10;
    int i = 1;
    for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
        if (std::strcmp(argv[i], "--markings") == 0)
            markings = std::strtoull(argv[i + 1], nullptr, 10);
        else if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::strtod(argv[i + 1], nullptr);
        else if (std::strcmp(argv[i], "--encoding") == 0)
            encoding = std::strcmp(argv[i + 1], "dense") == 0    ? marking_encoding_t::dense
                       : std::strcmp(argv[i + 1], "listed") == 0 ? marking_encoding_t::listed
                                                                  : marking_encoding_t::automatic;
        else if (std::strcmp(argv[i], "--walk-steps") == 0)
            walk_steps = std::strtoull(argv[i + 1], nullptr, 10);
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    for (; i < argc; ++i) {
        try {
            measure(argv[i], markings, seconds, walk_steps, encoding);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
    }
    return 0;
}

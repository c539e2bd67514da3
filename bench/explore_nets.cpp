// Measures the explorer on the nets of PNML files (an instance folder of the
// Model Checking Contest, or its model.pnml): per net, the breadth-first exploration within a budget of markings and
// seconds (markings per second, bytes per marking, the packed width of a
// marking, how often fields widened, how many places a marking marks), then
// random walks for a number of steps (steps per second). One line per net:
//
//   explore_nets [--markings N] [--seconds S] [--walk-steps N]
//                [--encoding automatic|dense|listed] FOLDER-OR-PNML...
//
// Times are wall-clock seconds of this process alone; nothing here is a
// test, and no figure is checked.
#include "explore/breadth_first.h"
#include "explore/random_walk.h"
#include "pnml/pnml_reader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The instance's name: the folder, or the folder of model.pnml.
std::string net_name(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.size() > 5 && path.compare(path.size() - 5, 5, ".pnml") == 0) {
        const std::size_t slash = path.rfind('/');
        path = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    }
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string pnml_path(const std::string& path)
{
    return path.size() > 5 && path.compare(path.size() - 5, 5, ".pnml") == 0 ? path : path + "/model.pnml";
}

void measure(const std::string& path, std::uint64_t markings, double seconds, std::uint64_t walk_steps,
             marking_encoding_t encoding)
{
    const petri_net_t net = read_pnml_file(pnml_path(path));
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
                net_name(path).c_str(), compiled.places, compiled.transitions, explore_status_name(r.status),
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

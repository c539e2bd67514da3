// The reductions on the nets of the Model Checking Contest.
//
//   reduce-mcc check INSTANCE_DIR   reduces INSTANCE_DIR/model.pnml with every
//                                   place and transition visible, with none,
//                                   and with a few; checks the record's
//                                   invariants (tests/unit/reduce/
//                                   reduce_record_check.h), that random runs
//                                   of the reduced net carried back replay on
//                                   the original to the same marking on the
//                                   kept places, and that a bound certificate
//                                   of a visible place found on a small
//                                   reduced net carries back and checks.
//                                   Prints "FAIL ..." lines; status 1 on any.
//   reduce-mcc stats INSTANCE_DIR   one line per question of its
//                                   ReachabilityCardinality,
//                                   ReachabilityFireability and UpperBounds
//                                   files (visible: the places and
//                                   transitions it names), OneSafe (every
//                                   place) and QuasiLiveness (every
//                                   transition): sizes before and after, and
//                                   per rule its applications and the places,
//                                   transitions and arcs it removed.
#include "pnml/pnml_reader.h"
#include "reduce/carry.h"
#include "reduce/carry_weights.h"
#include "reduce/reduce.h"
#include "reduce_explorer.h"
#include "reduce_record_check.h"
#include "relax/petri_equation.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>

namespace {

using reduce_test::marking_t;

int failures = 0;

void fail(const std::string& what)
{
    std::cout << "FAIL " << what << "\n";
    ++failures;
}

// A random run of the reduced net, carried back and replayed.
void check_walk(const petri_net_t& net, const reduction_t& r, const std::string& name, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    marking_t m = reduce_test::initial_marking(r.net);
    std::vector<unsigned> run;
    for (unsigned step = 0; step < 200; ++step) {
        std::vector<unsigned> enabled;
        for (unsigned t = 0; t < r.net.transitions.size(); ++t)
            if (reduce_test::enabled(r.net.transitions[t], m))
                enabled.push_back(t);
        if (enabled.empty())
            break;
        const unsigned t = enabled[rng() % enabled.size()];
        m = reduce_test::fire(r.net.transitions[t], m);
        run.push_back(t);
    }
    const std::optional<marking_t> end = reduce_test::replay(net, carry_run(r, run));
    if (!end)
        return fail(name + ": a carried-back run does not replay");
    for (unsigned i = 0; i < r.place_origin.size(); ++i)
        if ((*end)[r.place_origin[i]] != m[i])
            return fail(name + ": a carried-back run ends elsewhere on " + r.net.places[i]);
    for (const unsigned t : r.visible_transitions) {
        const int as = r.enabled_as[t];
        const bool reduced = as >= 0 && reduce_test::enabled(r.net.transitions[static_cast<unsigned>(as)], m);
        if (reduced != reduce_test::enabled(net.transitions[t], *end))
            return fail(name + ": " + net.transitions[t].id + " enabled differently after a carried-back run");
    }
}

// A bound of the first visible place found on the reduced net, carried back.
void check_bound(const petri_net_t& net, const reduction_t& r, const std::string& name)
{
    if (r.visible_places.empty() || r.net.transitions.size() > 3000)
        return;
    petri_equation_t eq(incidence_of(r.net));
    lp_work_t work{20000, 0};
    const unsigned p = r.visible_places.front();
    const auto b = eq.bound({static_cast<unsigned>(r.place_of[p])}, work);
    if (!b)
        return;
    const auto c = carry_weights(net, r, b->weights);
    if (!c)
        return; // allowed past dead transitions only; the unit sweep asserts that on small nets
    std::map<unsigned, std::int64_t> y;
    for (const auto& [q, w] : b->weights)
        y[r.place_origin[q]] += w * c->factor;
    for (const auto& [q, a] : c->added)
        y[q] += a;
    const bound_certificate_t o{place_weights_t(y.begin(), y.end()), b->scale * c->factor, b->bound};
    if (certified_bound(incidence_of(net), {p}, o) != std::optional<std::uint64_t>(b->bound))
        fail(name + ": a carried-back bound certificate does not check");
}

void check_one(const petri_net_t& net, const reduce_visible_t& visible, const std::string& name)
{
    const reduction_t r = reduce_net(net, visible);
    if (!r.applied)
        return fail(name + ": not reduced: " + r.refusal);
    if (const std::string e = reduce_check::check_record(net, r); !e.empty())
        return fail(name + ": " + e);
    for (std::uint32_t seed = 1; seed <= 3; ++seed)
        check_walk(net, r, name, seed);
    check_bound(net, r, name);
}

int check(const std::string& dir)
{
    const petri_net_t net = read_pnml_file(dir + "/model.pnml");
    check_one(net, all_visible(net), dir + " (all visible)");
    check_one(net, {}, dir + " (none visible)");
    std::mt19937 rng(static_cast<std::uint32_t>(net.places.size() * 31 + net.transitions.size()));
    reduce_visible_t few;
    for (unsigned i = 0; i < 3; ++i) {
        few.places.push_back(static_cast<unsigned>(rng() % net.places.size()));
        if (!net.transitions.empty())
            few.transitions.push_back(static_cast<unsigned>(rng() % net.transitions.size()));
    }
    check_one(net, few, dir + " (a few visible)");
    return failures ? 1 : 0;
}

// The questions of a file: per property, its id and the ids it names.
struct question_t {
    std::string id;
    std::vector<std::string> places, transitions;
};

// The texts between <tag> and </tag> in body, in order.
std::vector<std::string> elements(const std::string& body, const std::string& tag)
{
    std::vector<std::string> out;
    const std::string open = "<" + tag + ">", close = "</" + tag + ">";
    for (std::size_t at = body.find(open); at != std::string::npos; at = body.find(open, at)) {
        const std::size_t end = body.find(close, at);
        if (end == std::string::npos)
            break;
        out.push_back(body.substr(at + open.size(), end - at - open.size()));
        at = end + close.size();
    }
    return out;
}

std::vector<question_t> questions_of(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<question_t> out;
    for (const std::string& body : elements(text.str(), "property")) {
        question_t q;
        const std::vector<std::string> ids = elements(body, "id");
        q.id = ids.empty() ? "" : ids.front();
        q.places = elements(body, "place");
        q.transitions = elements(body, "transition");
        out.push_back(q);
    }
    return out;
}

// Arcs as the file has them: one per input place and one per output place.
std::int64_t arcs_of(const petri_net_t& net)
{
    std::int64_t arcs = 0;
    for (const petri_transition_t& t : net.transitions) {
        reduce_check::sparse_t need, change;
        reduce_check::needs_and_change(t, need, change);
        std::map<unsigned, std::int64_t> post;
        for (const auto& [p, n] : need)
            post[p] += n;
        for (const auto& [p, c] : change)
            post[p] += c;
        arcs += static_cast<std::int64_t>(need.size());
        for (const auto& [p, w] : post)
            arcs += w > 0;
    }
    return arcs;
}

void stats_line(const std::string& instance, const std::string& question, const petri_net_t& net,
                const reduce_visible_t& visible)
{
    const auto start = std::chrono::steady_clock::now();
    const reduction_t r = reduce_net(net, visible);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << instance << "\t" << question << "\t" << net.places.size() << "\t" << net.transitions.size() << "\t"
              << arcs_of(net) << "\t" << r.net.places.size() << "\t" << r.net.transitions.size() << "\t"
              << arcs_of(r.net) << "\t" << r.rounds << "\t" << seconds;
    for (const rule_stats_t& s : r.stats)
        std::cout << "\t" << s.applications << "/" << s.places_removed << "/" << s.transitions_removed << "/"
                  << s.arcs_removed;
    std::cout << "\n";
}

int stats(const std::string& dir, const std::string& instance)
{
    const petri_net_t net = read_pnml_file(dir + "/model.pnml");
    std::map<std::string, unsigned> place_index, transition_index;
    for (unsigned p = 0; p < net.places.size(); ++p)
        place_index[net.places[p]] = p;
    for (unsigned t = 0; t < net.transitions.size(); ++t)
        transition_index[net.transitions[t].id] = t;
    for (const char* file : {"ReachabilityCardinality", "ReachabilityFireability", "UpperBounds"})
        for (const question_t& q : questions_of(dir + "/" + file + ".xml")) {
            reduce_visible_t v;
            for (const std::string& p : q.places)
                if (place_index.count(p))
                    v.places.push_back(place_index[p]);
            for (const std::string& t : q.transitions)
                if (transition_index.count(t))
                    v.transitions.push_back(transition_index[t]);
            stats_line(instance, q.id, net, v);
        }
    reduce_visible_t all = all_visible(net), places = all, transitions = all;
    places.transitions.clear();
    transitions.places.clear();
    stats_line(instance, "OneSafe", net, places);
    stats_line(instance, "QuasiLiveness", net, transitions);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: reduce-mcc check|stats INSTANCE_DIR [NAME]\n";
        return 2;
    }
    const std::string mode = argv[1];
    try {
        if (mode == "check")
            return check(argv[2]);
        if (mode == "stats")
            return stats(argv[2], argc > 3 ? argv[3] : argv[2]);
    } catch (const std::exception& e) {
        std::cout << "FAIL " << argv[2] << ": " << e.what() << "\n";
        return 1;
    }
    std::cerr << "reduce-mcc: unknown mode " << mode << "\n";
    return 2;
}

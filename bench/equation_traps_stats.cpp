// The state equation with and without trap constraints on one instance of
// the Model Checking Contest: for every reachability question whose target
// has a linear form (coverability cones, or the linear normal form of the
// others), OneSafe and QuasiLiveness (nets of at most 2000 places and transitions),
// UpperBounds, whether each proves the target
// unreachable, with the simplex iterations and seconds it took, and the
// agreed answer beside it. Run by bench/equation_traps.sh; not a test.
//
//   equation_traps_stats INSTANCE_DIR ORACLE_DIR [TRAP_BUDGET_FACTOR]
//
// One line per question (B for UpperBounds: <id> <plain bound> <trap bound>
// <plain iterations> <trap iterations> <plain s> <trap s> <oracle> <verdict>):
//   Q <instance> <exam> <id> <shape> <cubes> <plain 0|1> <traps 0|1>
//     <plain iterations> <trap iterations> <plain s> <trap s> <oracle> <verdict> <mixed 0|1>
// where verdict is "agree", "WRONG" (a proof against the agreed answer),
// "open" (neither proves anything) or "unknown-key".
#include "contest/contest_targets.h"
#include "mcc/mcc_classify.h"
#include "mcc/mcc_examination.h"
#include "mcc/mcc_net_examinations.h"
#include "mcc/mcc_oracle.h"
#include "mcc/mcc_property_reader.h"
#include "netcert/trap_refutation_check.h"
#include "pnml/pnml_reader.h"
#include "relax/petri_equation.h"

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>

namespace {

typedef linear_cube_t cube_t;

struct attempt_t {
    bool proved = false;
    long iterations = 0;
    double seconds = 0;
};

const petri_net_t* checked_net = nullptr; // the net the independent check reads

unsigned net_initial(unsigned place)
{
    for (const petri_init_t& e : checked_net->init)
        if (e.place == place)
            return e.count;
    return 0;
}
const char* show_id = std::getenv("EQUATION_TRAPS_SHOW"); // a question whose trap certificates are printed

// The trap search's options, for comparing its choices: EQUATION_TRAPS_FEWEST
// (0: take the first solution, not one with few tokens) and
// EQUATION_TRAPS_PER_ROUND (traps added per solution).
trap_options_t options_from_environment()
{
    trap_options_t o;
    if (const char* f = std::getenv("EQUATION_TRAPS_FEWEST"))
        o.fewest_tokens = std::string(f) != "0";
    if (const char* n = std::getenv("EQUATION_TRAPS_PER_ROUND"))
        o.traps_per_round = static_cast<unsigned>(std::stoul(n));
    return o;
}

const trap_options_t trap_options = options_from_environment();

// The certificate through the independent check of src/netcert; a failure
// is printed (and would be a fault of the solver's exact check).
void check_independently(const cube_t& cube, const trap_refutation_t& r, const std::string& id)
{
    std::vector<net_linear_constraint_t> constraints;
    for (const linear_atom_t& a : cube)
        constraints.push_back({a.terms, a.bound});
    const std::string e =
        trap_refutation_error(*checked_net, constraints,
                              {r.equation.place_weights, r.equation.atom_weights, r.traps.traps, r.traps.weights});
    if (!e.empty())
        std::printf("X %s independent check failed: %s\n", id.c_str(), e.c_str());
    if (!show_id || id != show_id)
        return;
    for (std::size_t i = 0; i < cube.size(); ++i) {
        std::printf("S atom weight %lld:", static_cast<long long>(r.equation.atom_weights[i]));
        for (const auto& [p, c] : cube[i].terms)
            std::printf(" %+lld*%s", static_cast<long long>(c), checked_net->places[p].c_str());
        std::printf(" >= %lld\n", static_cast<long long>(cube[i].bound));
    }
    for (std::size_t i = 0; i < r.traps.traps.size(); ++i) {
        std::printf("S trap weight %lld:", static_cast<long long>(r.traps.weights[i]));
        for (const unsigned p : r.traps.traps[i])
            std::printf(" %s(%u)", checked_net->places[p].c_str(), net_initial(p));
        std::printf("\n");
    }
}

// Every cube refuted (with or without traps), each within its budget.
attempt_t refute_all(petri_equation_t& eq, const std::vector<cube_t>& cubes, bool traps, long budget,
                     const std::string& id = {})
{
    attempt_t a;
    const auto start = std::chrono::steady_clock::now();
    a.proved = true;
    for (const cube_t& cube : cubes) {
        lp_work_t w{budget, 0};
        bool refuted = false;
        if (traps) {
            const std::optional<trap_refutation_t> r = eq.refute_with_traps(cube, w, trap_options);
            if (r)
                check_independently(cube, *r, id);
            refuted = r.has_value();
        } else {
            refuted = eq.refute(cube, w).has_value();
        }
        a.iterations += w.used;
        if (!refuted) {
            a.proved = false;
            break;
        }
    }
    a.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return a;
}

// Some cube refuted: the cubes tried one after the other until one is.
attempt_t refute_any(petri_equation_t& eq, const std::vector<cube_t>& cubes, bool traps, long budget)
{
    attempt_t a;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < cubes.size() && !a.proved; ++i) {
        const attempt_t one = refute_all(eq, {cubes[i]}, traps, budget);
        a.proved = one.proved;
        a.iterations += one.iterations;
    }
    a.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return a;
}

const std::size_t net_examination_size = 2000;

struct context_t {
    std::string instance;
    std::string oracle_dir;
    petri_equation_t* eq = nullptr;
    long budget = 0;
    long trap_budget = 0;
};

// `unreachable_answer`: the answer that a proof of unreachability gives;
// `any`: one cube refuted suffices (QuasiLiveness), else all must be.
void report(const context_t& ctx, mcc_examination_t e, const std::string& id, const char* shape,
            const std::vector<cube_t>& cubes, bool unreachable_answer, bool mixed, bool any = false)
{
    const attempt_t plain = any ? refute_any(*ctx.eq, cubes, false, ctx.budget)
                                : refute_all(*ctx.eq, cubes, false, ctx.budget, id);
    const attempt_t traps = any ? refute_any(*ctx.eq, cubes, true, ctx.trap_budget)
                                : refute_all(*ctx.eq, cubes, true, ctx.trap_budget, id);
    const mcc_oracle_t oracle = mcc_read_oracle_file(mcc_oracle_path(ctx.oracle_dir, ctx.instance, e));
    const mcc_answer_t* key = oracle.ok() ? mcc_oracle_answer(oracle, id) : nullptr;
    std::string key_text = key ? mcc_answer_text(*key) : "?";
    const char* verdict = "open";
    if (plain.proved || traps.proved) {
        if (!key || key->kind != mcc_answer_kind_t::truth)
            verdict = "unknown-key";
        else
            verdict = key->truth == unreachable_answer ? "agree" : "WRONG";
    }
    std::printf("Q %s %s %s %s %zu %d %d %ld %ld %.4f %.4f %s %s %d\n", ctx.instance.c_str(),
                std::string(mcc_examination_short(e)).c_str(), id.c_str(), shape, cubes.size(), plain.proved,
                traps.proved, plain.iterations, traps.iterations, plain.seconds, traps.seconds, key_text.c_str(),
                verdict, mixed);
    std::fflush(stdout);
}

void reachability(const context_t& ctx, const petri_net_t& net, mcc_examination_t e, const std::string& dir)
{
    const mcc_property_set_t set = mcc_read_property_file(dir + "/" + std::string(mcc_examination_file(e)), net);
    bool mixed = false;
    for (const mcc_question_t& q : set.questions)
        mixed = mixed || q.id.find("-2025-") == std::string::npos;
    for (const mcc_question_t& q : set.questions) {
        const mcc_classification_t c = mcc_classify(net, q);
        std::vector<cube_t> cubes;
        if (c.shape == mcc_shape_t::coverability)
            for (const mcc_cone_t& cone : c.cones)
                cubes.push_back(cube_of_cone(cone));
        else if (c.shape == mcc_shape_t::other && c.linear)
            for (const mcc_linear_cube_t& cube : *c.linear)
                cubes.push_back(cube_of_linear(cube));
        else
            continue;
        report(ctx, e, q.id, mcc_shape_name(c.shape), cubes, mcc_answer_from(c, false), mixed);
    }
}

std::string bound_text(const std::optional<std::uint64_t>& b)
{
    return b ? std::to_string(*b) : "none";
}

// UpperBounds: the plain bound and the one with traps, against the agreed
// bound (never below it, or the proof is wrong).
void upper_bounds(const context_t& ctx, const petri_net_t& net, const std::string& dir)
{
    const mcc_examination_t e = mcc_examination_t::upper_bounds;
    const mcc_property_set_t set = mcc_read_property_file(dir + "/" + std::string(mcc_examination_file(e)), net);
    const mcc_oracle_t oracle = mcc_read_oracle_file(mcc_oracle_path(ctx.oracle_dir, ctx.instance, e));
    for (const mcc_question_t& q : set.questions) {
        const mcc_classification_t c = mcc_classify(net, q);
        if (c.shape != mcc_shape_t::bound)
            continue;
        lp_work_t w{ctx.budget, 0};
        auto start = std::chrono::steady_clock::now();
        std::optional<std::uint64_t> plain;
        if (const std::optional<bound_certificate_t> b = ctx.eq->bound(c.bound_places, w))
            plain = b->bound;
        const double plain_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const long plain_it = w.used;
        w = lp_work_t{ctx.trap_budget, 0};
        start = std::chrono::steady_clock::now();
        std::optional<std::uint64_t> traps;
        if (const std::optional<trap_bound_t> b = ctx.eq->bound_with_traps(c.bound_places, w, trap_options))
            traps = b->bound.bound;
        const double trap_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const mcc_answer_t* key = oracle.ok() ? mcc_oracle_answer(oracle, q.id) : nullptr;
        const char* verdict = "agree";
        for (const auto* b : {&plain, &traps})
            if (*b && key && key->kind == mcc_answer_kind_t::bound && **b < key->bound)
                verdict = "WRONG";
        std::printf("B %s UB %s %s %s %ld %ld %.4f %.4f %s %s\n", ctx.instance.c_str(), q.id.c_str(),
                    bound_text(plain).c_str(), bound_text(traps).c_str(), plain_it, w.used, plain_s, trap_s,
                    key ? mcc_answer_text(*key).c_str() : "?", verdict);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: equation_traps_stats INSTANCE_DIR ORACLE_DIR [TRAP_BUDGET_FACTOR]\n";
        return 2;
    }
    const std::string dir = argv[1];
    context_t ctx;
    ctx.oracle_dir = argv[2];
    ctx.instance = dir.substr(dir.find_last_of('/') + 1);
    const petri_net_t net = read_pnml_file(dir + "/model.pnml");
    if (!linear_net(net)) {
        std::printf("N %s not-linear\n", ctx.instance.c_str());
        return 0;
    }
    petri_equation_t eq(incidence_of(net));
    ctx.eq = &eq;
    checked_net = &net;
    ctx.budget = 2 * static_cast<long>(net.places.size() + net.transitions.size()) + 10000;
    ctx.trap_budget = ctx.budget * (argc > 3 ? std::stol(argv[3]) : 1);
    std::printf("N %s places %zu transitions %zu\n", ctx.instance.c_str(), net.places.size(), net.transitions.size());
    reachability(ctx, net, mcc_examination_t::reachability_cardinality, dir);
    reachability(ctx, net, mcc_examination_t::reachability_fireability, dir);
    upper_bounds(ctx, net, dir);
    // OneSafe: TRUE when every cone `p >= 2` is refuted; QuasiLiveness:
    // FALSE as soon as one transition's enabling cone is. A solve per place
    // or transition: large nets left out.
    if (net.places.size() > net_examination_size || net.transitions.size() > net_examination_size)
        return 0;
    std::vector<cube_t> safe;
    for (const mcc_cone_t& cone : mcc_one_safe_cones(net))
        safe.push_back(cube_of_cone(cone));
    report(ctx, mcc_examination_t::one_safe, "OneSafe", "net", safe, true, false);
    std::vector<cube_t> dead;
    for (const mcc_cone_t& cone : mcc_quasi_liveness_cones(net))
        dead.push_back(cube_of_cone(cone));
    report(ctx, mcc_examination_t::quasi_liveness, "QuasiLiveness", "net", dead, false, false, true);
    return 0;
}

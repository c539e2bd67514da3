// The state equation with and without trap constraints on one instance of
// the Model Checking Contest: for every reachability question whose target
// has a linear form (coverability cones, or the linear normal form of the
// others), OneSafe and QuasiLiveness, whether each proves the target
// unreachable, with the simplex iterations and seconds it took, and the
// agreed answer beside it. Run by bench/equation_traps.sh; not a test.
//
//   equation_traps_stats INSTANCE_DIR ORACLE_DIR [TRAP_BUDGET_FACTOR]
//
// One line per question:
//   Q <instance> <exam> <id> <shape> <cubes> <plain 0|1> <traps 0|1>
//     <plain iterations> <trap iterations> <plain s> <trap s> <oracle> <verdict> <mixed 0|1>
// where verdict is "agree", "WRONG" (a proof against the agreed answer),
// "open" (neither proves anything) or "unknown-key".
#include "mcc/mcc_classify.h"
#include "mcc/mcc_examination.h"
#include "mcc/mcc_net_examinations.h"
#include "mcc/mcc_oracle.h"
#include "mcc/mcc_property_reader.h"
#include "pnml/pnml_reader.h"
#include "relax/petri_equation.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>

namespace {

typedef std::vector<linear_atom_t> cube_t;

linear_atom_t atom_of(const std::map<unsigned, std::int64_t>& terms, std::int64_t bound)
{
    linear_atom_t a;
    for (const auto& [p, c] : terms)
        if (c != 0)
            a.terms.emplace_back(p, c);
    a.bound = bound;
    return a;
}

cube_t cube_of_cone(const mcc_cone_t& cone)
{
    cube_t cube;
    for (const mcc_sum_atom_t& atom : cone.atoms) {
        std::map<unsigned, std::int64_t> terms;
        for (const unsigned p : atom.places)
            terms[p] += 1;
        cube.push_back(atom_of(terms, static_cast<std::int64_t>(atom.count)));
    }
    return cube;
}

// sum(plus) - sum(minus) <= c  is  sum(minus) - sum(plus) >= -c.
cube_t cube_of_linear(const mcc_linear_cube_t& cube)
{
    cube_t out;
    for (const mcc_linear_atom_t& atom : cube.atoms) {
        std::map<unsigned, std::int64_t> terms;
        for (const unsigned p : atom.plus)
            terms[p] -= 1;
        for (const unsigned p : atom.minus)
            terms[p] += 1;
        out.push_back(atom_of(terms, -atom.bound));
    }
    return out;
}

struct attempt_t {
    bool proved = false;
    long iterations = 0;
    double seconds = 0;
};

// Every cube refuted (with or without traps), each within its budget.
attempt_t refute_all(petri_equation_t& eq, const std::vector<cube_t>& cubes, bool traps, long budget)
{
    attempt_t a;
    const auto start = std::chrono::steady_clock::now();
    a.proved = true;
    for (const cube_t& cube : cubes) {
        lp_work_t w{budget, 0};
        const bool refuted = traps ? eq.refute_with_traps(cube, w).has_value() : eq.refute(cube, w).has_value();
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

const std::size_t quasi_liveness_transitions = 2000;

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
    const auto attempt = any ? refute_any : refute_all;
    const attempt_t plain = attempt(*ctx.eq, cubes, false, ctx.budget);
    const attempt_t traps = attempt(*ctx.eq, cubes, true, ctx.trap_budget);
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
    ctx.budget = 2 * static_cast<long>(net.places.size() + net.transitions.size()) + 10000;
    ctx.trap_budget = ctx.budget * (argc > 3 ? std::stol(argv[3]) : 1);
    std::printf("N %s places %zu transitions %zu\n", ctx.instance.c_str(), net.places.size(), net.transitions.size());
    reachability(ctx, net, mcc_examination_t::reachability_cardinality, dir);
    reachability(ctx, net, mcc_examination_t::reachability_fireability, dir);
    // OneSafe: TRUE when every cone `p >= 2` is refuted.
    std::vector<cube_t> safe;
    for (const mcc_cone_t& cone : mcc_one_safe_cones(net))
        safe.push_back(cube_of_cone(cone));
    report(ctx, mcc_examination_t::one_safe, "OneSafe", "net", safe, true, false);
    // QuasiLiveness: FALSE as soon as one transition's enabling cone is
    // refuted; nets of many transitions left out (a solve per transition).
    if (net.transitions.size() > quasi_liveness_transitions)
        return 0;
    std::vector<cube_t> dead;
    for (const mcc_cone_t& cone : mcc_quasi_liveness_cones(net))
        dead.push_back(cube_of_cone(cone));
    report(ctx, mcc_examination_t::quasi_liveness, "QuasiLiveness", "net", dead, false, false, true);
    return 0;
}

#include "contest/equation_stage.h"

#include "contest/contest_targets.h"

#include <optional>

namespace {

struct equation_context_t {
    contest_run_t& run;
    petri_equation_t& eq;
    contest_clock_t::time_point deadline;
};

// The simplex iterations one solve may take: enough for the programs of
// the contest's nets, bounded by work so that the answers are the same on
// every machine.
long solve_budget(const petri_incidence_t& inc)
{
    return 2 * static_cast<long>(inc.places + inc.change.size()) + 10000;
}

std::optional<cube_refutation_t> refute_cube(equation_context_t& ctx, const linear_cube_t& cube)
{
    if (ctx.run.over(ctx.deadline))
        return std::nullopt;
    // Strengthened with the traps its solutions leave empty, where the
    // equation alone does not refute the cube.
    lp_work_t work{solve_budget(ctx.eq.incidence()), 0};
    std::optional<trap_refutation_t> r = ctx.eq.refute_with_traps(cube, work);
    if (!r)
        return std::nullopt;
    return cube_refutation_t{cube, std::move(r->equation), std::move(r->traps)};
}

// Every cube refuted, or nothing.
std::optional<std::vector<cube_refutation_t>> refute_all(equation_context_t& ctx, const std::vector<linear_cube_t>& cubes)
{
    std::vector<cube_refutation_t> out;
    for (const linear_cube_t& cube : cubes) {
        std::optional<cube_refutation_t> r = refute_cube(ctx, cube);
        if (!r)
            return std::nullopt;
        out.push_back(std::move(*r));
    }
    return out;
}

contest_fact_t refuted_fact(std::vector<cube_refutation_t> cubes, int about = -1)
{
    contest_fact_t f;
    f.kind = contest_fact_t::refuted;
    f.about = about;
    f.cubes = std::move(cubes);
    return f;
}

void answer_reachability(equation_context_t& ctx, contest_question_t& q)
{
    const std::optional<std::vector<linear_cube_t>> cubes = target_cubes(q);
    if (!cubes)
        return;
    std::optional<std::vector<cube_refutation_t>> refuted = refute_all(ctx, *cubes);
    if (!refuted)
        return;
    contest_evidence_t e;
    e.facts.push_back(refuted_fact(std::move(*refuted)));
    ctx.run.close(q, mcc_truth_answer(mcc_answer_from(q.c, false)), "STATE_EQUATION", std::move(e));
}

void answer_bound(equation_context_t& ctx, contest_question_t& q)
{
    if (ctx.run.over(ctx.deadline))
        return;
    lp_work_t work{solve_budget(ctx.eq.incidence()), 0};
    if (std::optional<bound_certificate_t> b = ctx.eq.bound(q.c.bound_places, work))
        if (!q.upper || b->bound < q.upper->certificate.bound)
            q.upper = bound_proof_t{std::move(*b)};
}

void answer_one_safe(equation_context_t& ctx, contest_question_t& q)
{
    for (std::size_t p = 0; p < q.cones.size(); ++p) {
        if (q.cone_ruled_out[p])
            continue;
        std::optional<cube_refutation_t> r = refute_cube(ctx, cube_of_cone(q.cones[p]));
        if (!r)
            return; // some place may hold two tokens: the others need not be asked
        q.cone_ruled_out[p] = refuted_fact({std::move(*r)}, static_cast<int>(p));
    }
    settle_cones(ctx.run, q, "STATE_EQUATION");
}

void answer_quasi_liveness(equation_context_t& ctx, contest_question_t& q)
{
    for (std::size_t t = 0; t < q.cones.size() && !ctx.run.over(ctx.deadline); ++t) {
        if (q.cone_shown[t] || q.cone_ruled_out[t])
            continue;
        if (std::optional<cube_refutation_t> r = refute_cube(ctx, cube_of_cone(q.cones[t]))) {
            q.cone_ruled_out[t] = refuted_fact({std::move(*r)}, static_cast<int>(t));
            settle_cones(ctx.run, q, "STATE_EQUATION");
            return;
        }
    }
}

} // namespace

void answer_by_equation(contest_run_t& run, contest_clock_t::time_point stage_deadline)
{
    if (!linear_net(run.net))
        return;
    // Every solve ends at the stage's deadline too: one solve on a large
    // net may take longer than the whole stage.
    petri_equation_t eq(incidence_of(run.net), [&run, stage_deadline] { return run.over(stage_deadline); });
    equation_context_t ctx{run, eq, stage_deadline};
    for (contest_question_t& q : run.questions) {
        if (!q.open() || run.over(stage_deadline))
            continue;
        switch (q.kind) {
        case contest_kind_t::reachability:
            answer_reachability(ctx, q);
            break;
        case contest_kind_t::bound:
            answer_bound(ctx, q);
            break;
        case contest_kind_t::one_safe:
            answer_one_safe(ctx, q);
            break;
        case contest_kind_t::quasi_liveness:
            answer_quasi_liveness(ctx, q);
            break;
        }
    }
}

/*
 * Restates a transition system and its target question in the relaxation's types, runs the query
 * and turns the certificate back into witness terms. The prover keeps the relaxation it built, so
 * rule_out can be asked about several targets, while relaxation_witness builds one for a single
 * target. An empty result means that no certificate was obtained, not that the target is
 * coverable.
 */
#include "kestrel/relax_evidence.h"

#include "relax/relaxation.h"

namespace {

relax_system_t system_of(const tts_system_t& sys, const witness_problem_t& problem)
{
    relax_system_t r;
    r.S = sys.S;
    r.L = sys.L;
    for (const tts_transition_t& t : sys.transitions) {
        const relax_kind_t kind = t.kind == move_kind_t::broadcast ? relax_kind_t::broadcast
                                  : t.kind == move_kind_t::spawn   ? relax_kind_t::spawn
                                                                   : relax_kind_t::thread;
        r.moves.push_back({t.s1, t.l1, t.s2, t.l2, kind});
    }
    r.i_shared = problem.i_shared;
    r.i_local = problem.i_local;
    r.single = problem.single;
    return r;
}

witness_place_t place_of(const relax_net_t& net, unsigned p)
{
    // Places below S are shared states and the rest are local states shifted by S: with S = 3,
    // place 2 is shared state 2 and place 5 is local state 2.
    return p < net.system.S ? witness_place_t{false, p} : witness_place_t{true, p - net.system.S};
}

bool initial_fits(const tts_system_t& sys, const witness_problem_t& problem)
{
    return problem.i_shared < sys.S && problem.i_local < sys.L;
}

} // namespace

relaxation_prover::relaxation_prover(const tts_system_t& sys, const witness_problem_t& problem) : sys_(sys)
{
    // With an initial state out of range `r_` stays null, and rule_out then answers nothing for
    // every target.
    if (initial_fits(sys, problem))
        r_ = std::make_unique<relaxation_t>(system_of(sys, problem));
}

relaxation_prover::~relaxation_prover() = default;

std::optional<std::vector<witness_relax_stage_t>> relaxation_prover::rule_out(const global_state_t& target)
{
    if (!r_ || target.shared >= sys_.S)
        return std::nullopt;
    // One local state out of range gives up before the query, since the relaxation's system has
    // just L of them.
    for (unsigned l : target.locals)
        if (l >= sys_.L)
            return std::nullopt;
    const relax_answer_t a = r_->query({target.shared, target.locals}, true);
    if (!a.ruled_out)
        return std::nullopt;
    std::vector<witness_relax_stage_t> stages;
    for (const relax_stage_t& s : a.certificate.stages) {
        witness_relax_stage_t out;
        out.invariant = s.kind == relax_stage_t::invariant;
        for (unsigned p : s.places)
            out.unmarked.push_back(place_of(r_->net(), p));
        for (const auto& [p, weight] : s.weights)
            out.weights.emplace_back(place_of(r_->net(), p), weight);
        stages.push_back(std::move(out));
    }
    return stages;
}

std::optional<witness_t> relaxation_witness(const tts_system_t& sys, const witness_problem_t& problem)
{
    relaxation_prover prover(sys, problem);
    std::optional<std::vector<witness_relax_stage_t>> stages = prover.rule_out(problem.target);
    if (!stages)
        return std::nullopt;
    witness_t w;
    w.problem = problem;
    w.verdict = witness_verdict_t::safe;
    w.has_relaxation = true;
    w.relaxation = std::move(*stages);
    return w;
}

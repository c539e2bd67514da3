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
    return p < net.system.S ? witness_place_t{false, p} : witness_place_t{true, p - net.system.S};
}

} // namespace

std::optional<witness_t> relaxation_witness(const tts_system_t& sys, const witness_problem_t& problem)
{
    if (problem.i_shared >= sys.S || problem.i_local >= sys.L || problem.target.shared >= sys.S)
        return std::nullopt;
    for (unsigned l : problem.target.locals)
        if (l >= sys.L)
            return std::nullopt;
    relaxation_t r(system_of(sys, problem));
    const relax_answer_t a = r.query({problem.target.shared, problem.target.locals}, true);
    if (!a.ruled_out)
        return std::nullopt;
    witness_t w;
    w.problem = problem;
    w.verdict = witness_verdict_t::safe;
    w.has_relaxation = true;
    for (const relax_stage_t& s : a.certificate.stages) {
        witness_relax_stage_t out;
        out.invariant = s.kind == relax_stage_t::invariant;
        for (unsigned p : s.places)
            out.unmarked.push_back(place_of(r.net(), p));
        for (const auto& [p, weight] : s.weights)
            out.weights.emplace_back(place_of(r.net(), p), weight);
        w.relaxation.push_back(std::move(out));
    }
    return w;
}

/*
 * Turns the backward search's states into a certificate that the net's target is not coverable.
 * States at IDLE become seed markings, and net_basis_certificate builds the basis from them with
 * the net's rules. Its callback puts a marking to the relaxation as a state and brings the
 * returned stages back to places. Both directions share one numbering: the place at index p is
 * local p + 1.
 */
#include "cli/spec_certificate.h"

#include "cli/relax_evidence.h"
#include "evidence/net_basis.h"
#include "netcert/net_certificate_check.h"

#include <memory>

namespace {

// The marking of a state at IDLE, or nothing for one with threads in SINK
// or FLAG.
std::optional<marking_t> idle_marking(const loaded_spec_t& spec, const global_state_t& s)
{
    marking_t m(spec.net.places.size(), 0);
    for (const thread_count_t& e : s.locals) {
        // This test must precede the range check below, which would skip such threads as it does
        // those in POOL and leave a marking that stands for a different state.
        if (e.local == spec.tts.sink || e.local == spec.tts.flag)
            return std::nullopt;
        // With 3 places, locals 1 to 3 add to m[0] to m[2], and local 4 is skipped.
        if (e.local >= 1 && e.local <= m.size())
            m[e.local - 1] += e.count;
    }
    return m;
}

global_state_t idle_state(const loaded_spec_t& spec, const marking_t& m)
{
    global_state_t s{spec.tts.idle, {}};
    for (std::size_t p = 0; p < m.size(); ++p)
        s.locals.add(static_cast<unsigned>(p + 1), m[p]);
    return s;
}

std::vector<net_stage_t> stages_over_places(const loaded_spec_t& spec,
                                            const std::vector<witness_relax_stage_t>& stages)
{
    const std::size_t n = spec.net.places.size();
    // Only locals numbered 1 to n pass, which also keeps the subtraction of 1 from wrapping at
    // index 0.
    const auto place_of = [n](const witness_place_t& x) { return x.local && x.index >= 1 && x.index <= n; };
    std::vector<net_stage_t> out;
    for (const witness_relax_stage_t& st : stages) {
        net_stage_t s;
        s.weights = st.invariant;
        if (st.invariant) {
            // Every place gets an entry, so a place without a listed weight counts 0.
            s.y.assign(n, 0);
            // A negative weight cast to unsigned would become a huge one, so only positive weights
            // are copied.
            for (const auto& [x, w] : st.weights)
                if (place_of(x) && w > 0)
                    s.y[x.index - 1] = static_cast<std::uint64_t>(w);
        }
        for (const witness_place_t& x : st.unmarked)
            if (place_of(x))
                s.unmarked.push_back(x.index - 1);
        out.push_back(std::move(s));
    }
    return out;
}

} // namespace

spec_certificate_t spec_certificate(const loaded_spec_t& spec, const tts_system_t& sys,
                                    const evidence_handover_t& engines, const std::function<bool()>& stop)
{
    std::vector<marking_t> seeds;
    stop_poll_t poll(stop); // a state, or 64 of its threads, is a unit of work
    for (const global_state_t& s : engines.backward_states) {
        poll.tick(1 + s.locals.size() / 64);
        if (s.shared == spec.tts.idle)
            if (std::optional<marking_t> m = idle_marking(spec, s))
                seeds.push_back(std::move(*m));
    }
    witness_problem_t problem; // the translation's: HIT|FLAG from INIT with any number of threads in POOL
    problem.target = {spec.tts.hit, {spec.tts.flag}};
    std::unique_ptr<relaxation_prover> prover; // built when a marking needs it
    // Holds references to this function's locals, so it must not outlive the call. The prover is
    // built at most once and then serves every later marking.
    const net_rule_out_t rule_out = [&](const marking_t& m) -> std::optional<std::vector<net_stage_t>> {
        if (!prover)
            prover = std::make_unique<relaxation_prover>(sys, problem, stop);
        std::optional<std::vector<witness_relax_stage_t>> stages = prover->rule_out(idle_state(spec, m));
        if (!stages)
            return std::nullopt;
        return stages_over_places(spec, *stages);
    };
    net_basis_outcome_t outcome = net_basis_certificate(spec.net, seeds, rule_out, stop);
    spec_certificate_t out;
    switch (outcome.status) {
    case net_basis_outcome_t::found:
        out.status = spec_certificate_t::found;
        out.certificate = net_certificate_text(spec.net, outcome.certificate);
        // The order matters: any seed credits the backward search, and only without seeds does an
        // empty basis mean that the stages alone suffice.
        out.found_by = !seeds.empty()                         ? "backward search's states at the idle state"
                       : outcome.certificate.basis.empty() ? "linear relaxation"
                                                           : "backward closure over markings";
        break;
    case net_basis_outcome_t::initial:
        out.status = spec_certificate_t::coverable;
        break;
    case net_basis_outcome_t::stopped:
        out.status = spec_certificate_t::stopped;
        break;
    case net_basis_outcome_t::too_large:
        // The status keeps its default, failed; `why` names both limits because the outcome does
        // not tell them apart here.
        out.why = "the closure over markings exceeds " + std::to_string(net_basis_limit) +
                  " markings or a rule's predecessors exceed " + std::to_string(net_predecessor_limit);
        break;
    }
    return out;
}

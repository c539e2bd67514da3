// A relaxation certificate as the witness the independent checker reads:
// places of the relaxation's net (shared states first, then locals) become
// the system's shared states and locals. For systems whose relaxation is
// built over all their states, numbered as the system numbers them.
#pragma once

#include "check/witness.h"
#include "relax/relax_certificate.h"

inline witness_t relax_certificate_witness(const witness_problem_t& problem, const relax_net_t& relax_net,
                                           const relax_certificate_t& cert)
{
    witness_t w;
    w.problem = problem;
    w.verdict = witness_verdict_t::safe;
    w.has_relaxation = true;
    auto place = [&](unsigned p) {
        return p < relax_net.system.S ? witness_place_t{false, p} : witness_place_t{true, p - relax_net.system.S};
    };
    for (const relax_stage_t& s : cert.stages) {
        witness_relax_stage_t o;
        o.invariant = s.kind == relax_stage_t::invariant;
        for (unsigned p : s.places)
            o.unmarked.push_back(place(p));
        for (const auto& [p, y] : s.weights)
            o.weights.emplace_back(place(p), y);
        w.relaxation.push_back(std::move(o));
    }
    return w;
}

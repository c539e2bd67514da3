// The evidence of a contest answer, in the net's terms, and its text form,
// which kestrel-check reads back and checks against model.pnml and the
// question file with the net's own rules.
//
//   kestrel contest evidence 1
//   examination ReachabilityCardinality
//   question <id>
//   answer TRUE                      (FALSE, a number, inf)
//   run <n>                          a run from the initial marking:
//   fire <transition id>             n transitions, by their ids
//   refuted <k>                      the state equation refutes k cubes
//   cube <a>                         (conjunctions of a atoms) that together
//   atom <bound> <place>:<c> ...     hold wherever the question's target
//   weights <z> ... / <place>:<u> ... does: each atom sum c*m >= bound, the
//                                     atom weights z, then the place weights u
//   traps <k>                         (optional) k initially marked traps
//   trap <w> <place> ...              whose constraints `sum m >= 1` the
//                                     weights use, each with its weight w
//   bound <b> <scale> <place>:<y> ... no reachable marking puts more than b
//                                     tokens on the places (weights y, scale s)
//   pump <n>                          after the run before it: n transitions
//   fire <transition id>             that fire from its last marking and end
//                                     in a marking at least as large, with
//                                     more tokens on the bounded places: the
//                                     places are unbounded (answer inf)
//   explored <n>                      every reachable marking is one of n
//                                     markings a complete exploration met
//   certificate <n>                   the next n lines are a net certificate
//   <line>                            (netcert/net_certificate.h) that no
//                                     run covers the target, on the net with
//                                     the target as its cones
//                                     (mcc/mcc_search_net.h)
//   place <id> / transition <id>     OneSafe, QuasiLiveness: the place or
//                                     transition the next run or refutation
//                                     is about
//   end
//
// Which parts an answer needs: a reachable target (EF TRUE, AG FALSE,
// OneSafe FALSE, each transition of QuasiLiveness TRUE) a run per marking
// shown; an unreachable one (EF FALSE, AG TRUE, OneSafe TRUE, a dead
// transition for QuasiLiveness FALSE) refutations, a complete exploration
// or a certificate (for OneSafe TRUE one about every place at once); a bound its upper half (a bound certificate or a complete
// exploration) and its lower half (a run to a marking with that many), an
// unbounded one a run and a pump after it.
//
// Invariant: every index is below the net's counts; a refutation's atom
// weights have one entry per atom; a certificate's text is empty or ends
// with a line break.
#pragma once

#include "relax/petri_equation.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

struct petri_net_t;

struct cube_refutation_t {
    std::vector<linear_atom_t> atoms;
    equation_refutation_t weights;
    trap_weights_t traps; // none for the plain state equation
};

struct bound_proof_t {
    bound_certificate_t certificate;
};

// One thing the evidence shows, about the whole question or (OneSafe,
// QuasiLiveness) one of its places or transitions.
struct contest_fact_t {
    enum kind_t { run, refuted, bound, explored, pump, certificate } kind = run;
    int about = -1; // a place (OneSafe) or transition (QuasiLiveness); -1: the question
    std::vector<unsigned> transitions;          // run, pump
    std::vector<cube_refutation_t> cubes;       // refuted
    bound_certificate_t bound_certificate;      // bound
    std::uint64_t markings = 0;                 // explored
    std::string certificate_text;               // certificate: the net certificate's text
};

struct contest_evidence_t {
    std::vector<contest_fact_t> facts;
};

// Writes one question's block (from "question" to "end").
void write_contest_question(std::ostream& out, const petri_net_t& net, const std::string& id,
                            const std::string& answer, const contest_evidence_t& evidence, bool about_places);

extern const char* const contest_evidence_magic; // "kestrel contest evidence 1"

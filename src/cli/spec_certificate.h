// A safe verdict on a .spec net as a certificate in the net's own terms
// (netcert/net_certificate.h), from what the engines found on the net's
// translation (spec/spec_translate.h):
// - The backward search's minimal states at IDLE become basis markings:
//   the threads in the locals of places are the tokens; those in POOL are
//   dropped, since a run has fresh tokens to spare; a state with threads in
//   SINK or FLAG, which no state at IDLE holds, is left out.
// - Its states elsewhere (in a rule's chain, in a cone's chain, at HIT) are
//   not mapped: a rule's chain from IDLE back to IDLE fires the rule, so
//   what they stood for is what the closure over markings (evidence/
//   net_basis.h) computes again from the IDLE markings, rule by rule. What
//   the search dropped because the relaxation ruled it out shows there as a
//   predecessor that no basis marking covers.
// - Such a marking m is ruled out by the relaxation of the translation,
//   asked about the state IDLE with m's tokens; its stages become stages
//   over places: an unmarked stage keeps the places among its locals, an
//   invariant stage the weights of the places' locals (the weights of the
//   shared states cancel out along a chain from IDLE back to IDLE, and
//   POOL, SINK and FLAG are no places). Whether the stages hold over
//   markings is checked at once with the net's rules (net_stages.h); stages
//   that do not are not used.
// Without states from the backward search (the forward search or the
// relaxation decided), the closure starts from the cones alone: a plain
// backward fixpoint over markings, with the relaxation ruling out what it
// can.
#pragma once

#include "check/tts_system.h"
#include "evidence/handover.h"
#include "model/spec_input.h"
#include "netcert/net_certificate.h"

#include <functional>
#include <string>

struct spec_certificate_t {
    enum status_t {
        found,
        coverable, // a marking below an initial marking lies in the closure
        stopped,
        failed     // no certificate within the limits (`why` says which)
    };
    status_t status = failed;
    net_certificate_t certificate;
    const char* found_by = "";
    std::string why;
};

// `sys` is the translation as the checker reads it (spec_tts_system).
spec_certificate_t spec_certificate(const loaded_spec_t& spec, const tts_system_t& sys,
                                    const evidence_handover_t& engines, const std::function<bool()>& stop);

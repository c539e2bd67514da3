// The certificate of a safe .spec net in the net's own terms (see
// netcert/net_certificate.h), grown as a backward closure over markings
// from seeds and the cones' least markings: every rule is followed
// backwards from each basis marking (netcert's rule_predecessors). A
// predecessor that lies above no basis or ruled marking is first offered
// to the ruled groups (the latest first: neighbouring markings tend to
// share one), then to `rule_out` for a new group, and only then joins the
// basis and is followed in turn. Seeded with the backward search's minimal
// states of the translation at its idle state (a marking each), which are
// closed up to what the relaxation ruled out, the closure mostly meets
// markings to rule out; without seeds it is a plain backward fixpoint.
//
// Invariant: every group kept holds stages that check_stages accepts and
// that rule out each of its markings; whether the certificate as a whole
// holds is for the checker to say.
#pragma once

#include "netcert/net_certificate_check.h"
#include "netcert/net_rules.h"
#include "netcert/net_stages.h"
#include "spec/spec_net.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

// Stages that rule a marking out as a target, or nothing.
typedef std::function<std::optional<std::vector<net_stage_t>>(const marking_t&)> net_rule_out_t;

struct net_basis_outcome_t {
    enum status_t {
        found,       // `certificate` is set
        initial,     // a marking below an initial marking had to join the basis: the target is coverable
        stopped,     // `stop` returned true
        too_large    // the basis would exceed the limit
    };
    status_t status = stopped;
    net_certificate_markings_t certificate;
};

// The most basis markings the closure grows to before it gives up.
constexpr std::size_t net_basis_limit = 200000;

net_basis_outcome_t net_basis_certificate(const petri_net_t& net, const std::vector<marking_t>& seeds,
                                          const net_rule_out_t& rule_out, const std::function<bool()>& stop);

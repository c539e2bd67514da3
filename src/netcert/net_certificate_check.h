// The check of a net certificate (net_certificate.h) with the net's own
// rules on markings: it reads nothing but the net as its file states it and
// the certificate, and never the net's translation into a thread transition
// system, so that a fault there cannot make the two agree on a wrong answer.
//
// It checks, in this order: every place named exists; every group's stages
// hold (net_stages.h) and rule out each of its markings; no basis marking
// lies below an initial marking; every cone's least marking lies above a
// basis or ruled marking; and for every basis marking b and every rule, each
// minimal marking from which the rule leads above b (rule_predecessors) lies
// above a basis or ruled marking. Each of those predecessors is replayed
// with fire_rule, so that a fault in computing them shows as a predecessor
// that does not lead above b.
#pragma once

#include "netcert/net_certificate.h"
#include "netcert/net_rules.h"
#include "netcert/net_stages.h"
#include "spec/spec_net.h"

#include <cstddef>
#include <string>
#include <vector>

// The most minimal predecessors the check follows for one basis marking
// and rule; a certificate that needs more is refused.
constexpr std::size_t net_predecessor_limit = 1000000;

// A certificate with its places resolved against a net.
struct net_certificate_markings_t {
    std::vector<marking_t> basis;
    struct group_t {
        std::vector<net_stage_t> stages;
        std::vector<marking_t> markings;
    };
    std::vector<group_t> ruled;
};

// Empty when every place the certificate names is a place of the net
// (then `out` holds it), otherwise why not.
std::string resolve_net_certificate(const petri_net_t& net, const net_certificate_t& c,
                                    net_certificate_markings_t& out);

// The certificate in the text form, place names for indices.
net_certificate_t net_certificate_text(const petri_net_t& net, const net_certificate_markings_t& c);
place_counts_t marking_counts(const petri_net_t& net, const marking_t& m);
std::string net_marking_text(const petri_net_t& net, const marking_t& m);

// Empty when `c` shows that no run of `net` from an initial marking covers
// a target cone; otherwise the first reason why not. Throws work_stopped_t
// once `stop` holds (asked every 4096 units of work: a marking compared
// with 16 of the set, a predecessor made), never a reason.
std::string check_net_certificate(const petri_net_t& net, const net_certificate_t& c, const stop_fn_t& stop = {});

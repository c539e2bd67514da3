// The obligations of one fact of contest evidence (check/contest_witness.h)
// in the net's own terms, each holding exactly when kestrel-check's check
// of that fact (check/contest_check.h) passes:
//  - a run (sat): each transition enabled in the marking before it, the
//    marking after it by the net's firing rule, the last marking meeting
//    what the answer says of it (`end`);
//  - a pump (sat): the run, then the pump from its last marking m1 to m2,
//    m2 >= m1 on every place and more tokens than m1 on the bounded places;
//  - a refutation (unsat each): per cube, the checker's Farkas conditions
//    as linear facts over the weights (declared as constants, so that the
//    solver does every sum): y = u + sum z_i c_i + sum w_Q 1_Q, with no
//    weight negative, no transition raising y . m and sum z_i b_i + sum w_Q
//    above y . m0; per trap, no transition that fires from a marking with a
//    token in Q leaves Q empty, and m0 marks Q; and that every marking of
//    the target (`target`, rebuilt from the question) lies in a refuted
//    cube;
//  - a bound certificate (unsat): scale s >= 1, no weight negative, each
//    bounded place weighing at least s, no transition raising y . m, and
//    y . m0 < s * (b + 1), so that floor(y . m0 / s) <= b.
// A fact the checker refuses for its form (a transition or place the net
// lacks, a net with transfers or without one initial marking) is an
// obligation that fails, saying why.
//
// Invariant: every obligation begun here is ended here.
#pragma once

#include "check/contest_witness.h"
#include "check/net_markings.h"
#include "petri/petri_net.h"
#include "smtlib/net_terms.h"
#include "smtlib/smt_writer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

struct contest_net_t {
    const petri_net_t& net;
    std::unordered_map<std::string, unsigned> place, transition; // by id
    counts_t m0;
    bool exact = false;       // one initial marking
    std::string no_equation;  // why the state equation does not hold; empty when it does
    explicit contest_net_t(const petri_net_t& n);
};

// What the last marking of a run must meet, over its terms.
typedef std::function<std::string(const net_terms::terms_t&)> end_condition_t;

// An obligation that fails: the evidence is refused for its form.
void write_refused(smt_writer& out, const std::string& what, const std::string& why);

void write_run_fact(smt_writer& out, const contest_net_t& net, const std::string& what, const contest_claim_t& run,
                    const end_condition_t& end);
void write_pump_fact(smt_writer& out, const contest_net_t& net, const std::string& what, const contest_claim_t& run,
                     const contest_claim_t& pump, const std::vector<unsigned>& bound_places);
void write_refutation_fact(smt_writer& out, const contest_net_t& net, const std::string& what,
                           const contest_claim_t& refuted, const end_condition_t& target);
void write_bound_fact(smt_writer& out, const contest_net_t& net, const std::string& what, const contest_claim_t& bound,
                      const std::vector<unsigned>& bound_places, std::uint64_t answer);

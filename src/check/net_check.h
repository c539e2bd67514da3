// Checks evidence for a .spec net. A counterexample in the net's terms is
// replayed on markings with the net's own rules, read directly from the
// file (the guards hold; a decrement x' = ... - c needs c tokens in x; the
// constants are added, then every origin moves its tokens to its update's
// place), without
// the translation into a thread transition system. A witness of the
// translated system (any certificate, or a run) is checked against that
// translation, for the problem it must answer: HIT|FLAG from INIT with any
// number of threads in POOL.
#pragma once

#include "check/net_witness.h"
#include "check/witness.h"
#include "netcert/net_rules.h"
#include "spec/spec_net.h"

#include <string>

// Empty when `w` is a run of `net` from an initial marking to its target;
// otherwise the first reason why not.
std::string check_net_witness(const petri_net_t& net, const net_witness_t& w, const stop_fn_t& stop = {});

// The problem a witness of the translated system must answer.
witness_problem_t spec_witness_problem(const petri_net_t& net, const stop_fn_t& stop = {});

// kestrel-check on a .spec file: reads both files, checks the witness in
// whichever form it has (a run or a certificate in the net's terms, the
// latter with netcert/net_certificate_check.h, or a witness of the
// translation), prints the outcome and returns the exit status (0
// confirmed, 2 rejected, 1 unreadable). Every step throws work_stopped_t
// once `stop` holds, and std::bad_alloc passes through.
int check_spec_main(const char* program, const std::string& spec_path, const std::string& witness_path,
                    const stop_fn_t& stop = {});

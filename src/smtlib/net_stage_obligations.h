// The obligations of a net certificate's ruled group (netcert/net_stages.h
// states what the checker asks of its stages), over markings as in
// net_terms.h. Per stage and rule, no step that the earlier stages allow
// (their unmarked places empty, the weighted sums of their weights
// unchanged) marks a place the stage names unmarked, or raises the stage's
// weighted sum; no initial marking marks an unmarked place; a weights
// stage weighs every initial marking alike; and each ruled marking is
// ruled out by a stage (it needs a place an unmarked stage names, or a
// weights stage weighs it above the initial markings) that every earlier
// weights stage weighs it at least as much as the initial markings before.
#pragma once

#include "netcert/net_rules.h"
#include "netcert/net_stages.h"
#include "smtlib/smt_writer.h"
#include "spec/spec_net.h"

#include <string>
#include <vector>

// `what` names the markings in the obligations ("marking(s) of ruled group
// 2"). The shared variables m<p> of every place are registered with `out`.
void write_net_stages(smt_writer& out, const petri_net_t& net, const std::vector<net_stage_t>& stages,
                      const std::vector<marking_t>& targets, const std::string& what);

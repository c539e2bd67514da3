// The labels of search-graph nodes: a state as a person reads it, in the
// terms of the input. For a .tts input a state is written as the command
// line and witnesses write it: "1|2,2" (the shared state, then the local of
// each thread), and " omega 0,4" after it for the locals that hold
// arbitrarily many threads. For a .spec net the state is a marking of the
// net's places ("a=1, b=2", "a=omega" for any number of tokens) taken from
// the translation's locals (spec/spec_translate.h), "no tokens" for none; a
// state inside a rule's or a cone's chain, or in the chain that puts the
// initial tokens, says where it is ("rule at line 5: a=1", "init chain:
// b=2", "target" for the state that covers it). The pool of fresh tokens and
// the consumed ones are no places and are left out.
#pragma once

#include "core/local_counts.h"

#include <map>
#include <string>
#include <vector>

struct loaded_spec_t;

// The labels of one graph, for the problem that is loaded (model/setup.h).
// Made once per graph file: for a net it indexes the translation's chains.
class graph_labels_t
{
public:
    graph_labels_t();

    // The state with shared state `shared`, the threads `counts` and
    // arbitrarily many threads in each of `omegas` (ascending).
    std::string operator()(unsigned shared, const local_counts& counts, const std::vector<unsigned>& omegas = {}) const;

private:
    const loaded_spec_t* spec_;
    std::map<unsigned, std::string> chain_of_; // shared state -> where it lies
};

// `label` as a quoted Graphviz string ('"' and '\' escaped).
std::string dot_label(const std::string& label);

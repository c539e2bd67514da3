// The evidence of a verdict and its text format. A witness names the problem
// it answers (target and initial state) and carries either a concrete
// counterexample (for "unsafe": a run from an initial state to a state that
// covers the target) or a certificate (for "safe": minimal states whose
// upward closure contains the target, no initial state, and is closed under
// predecessors).
//
// Format, one item per line ("#" starts a comment):
//   kestrel witness 1
//   target <state>                      the target, e.g. 1|0,2
//   initial <shared> <local> many|single
//   verdict unsafe|safe
// then for "unsafe":
//   threads <n>                         threads to start with
//   state <state>                       the initial global state
//   step <line> <s> <l> <sep> <s'> <l'> a transition, by its line in the input
//   state <state>                       the global state it leads to
//   ...                                 (step and state alternate)
// or for "safe", either a certificate from the backward search:
//   basis <n>
//   state <state>                       n times
//   transit <shared1,shared2,...>       optional: predecessors at these
//                                       shared states are followed through
//   ruled <k> <m>                       optional, repeated: k relaxation
//                                       stages (as below), then m lines
//   state <state>                       "state <state>" that they rule out
// or one from the forward search:
//   invariant <n>
//   state <state> [omega <l1,l2,...>]   n times: a state with arbitrarily
//                                       many threads in the omega locals
// or one from the linear relaxation:
//   relaxation <n>
//   unmarked <places>                   a stage: places no run covering the
//                                       target ever marks ("-": none)
//   invariant <place:weight,...>        a stage: positive integer weights
//                                       (n stages in all; see below)
// and finally
//   end
// A state is written "shared|l1,l2,..." with the locals in ascending order.
// A basis certificate's upward closure, together with the states reached
// backward from it through transit shared states and the states the ruled
// groups rule out, contains the target, no initial state, and is closed
// under predecessors: every predecessor of a basis state (or of a state
// reached through transit) lies above a basis state or a ruled-out state,
// or sits at a transit shared state and is followed further (at most as
// many steps deep as there are transit shared states).
// An invariant is a set of states (with omega locals) whose downward closure
// contains the initial states, is closed under successors and covers no
// target.
//
// A place is "s<i>" (shared state i, one token among them) or "l<i>" (the
// number of threads in local i). The relaxation's stages narrow the
// transitions that a run covering the target can fire ("allowed"; all at
// first): an unmarked stage names places (with those of earlier unmarked
// stages) that hold no token initially and that no allowed transition feeds
// without needing one of them, so transitions needing one never fire; an
// invariant stage gives weights that no allowed transition increases (a
// broadcast also by every thread it moves, unless its source local is never
// marked or an earlier stage's weights fell with every thread it moved, so
// that it moves none) and that weigh the target at
// least as much as the initial state, so the transitions that strictly
// decrease them never fire in a run covering the target; the last stage
// weighs the target more than the initial state, which no run can reach.
//
// Invariant of global_state_t: `locals` holds the threads per local
// (thread_counts.h). Of omega_state_t: `unbounded` is ascending without
// repeats.
#pragma once

#include "check/thread_counts.h"
#include "spec/stop_poll.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct global_state_t {
    unsigned shared = 0;
    thread_counts locals;
    friend bool operator==(const global_state_t&, const global_state_t&) = default;
};

std::string state_text(const global_state_t& s);
// Reads "shared|l1,l2,..." (the list may be empty, the locals in any order).
// Throws std::runtime_error when malformed.
global_state_t parse_state(std::string_view text);

// A state with, besides its threads, arbitrarily many threads in each
// local of `unbounded`.
struct omega_state_t {
    global_state_t state;
    std::vector<unsigned> unbounded;
};

struct witness_place_t {
    bool local = false; // a local's thread count, else a shared state
    unsigned index = 0;
    friend bool operator==(const witness_place_t&, const witness_place_t&) = default;
};

struct witness_relax_stage_t {
    bool invariant = false;
    std::vector<witness_place_t> unmarked;                      // unmarked stage
    std::vector<std::pair<witness_place_t, std::int64_t>> weights; // invariant stage
};

enum class witness_verdict_t { unsafe, safe };

struct witness_problem_t {
    global_state_t target;
    unsigned i_shared = 0, i_local = 0;
    bool single = false; // one initial thread instead of any number
    friend bool operator==(const witness_problem_t&, const witness_problem_t&) = default;
};

struct witness_step_t {
    unsigned line = 0;       // line of the transition in the input file
    std::string transition;  // its text, "s l SEP s' l'"
    global_state_t state;    // the state reached
};

// States that one relaxation certificate rules out, each as its target.
struct witness_ruled_t {
    std::vector<witness_relax_stage_t> stages;
    std::vector<global_state_t> states;
};

struct witness_t {
    witness_problem_t problem;
    witness_verdict_t verdict = witness_verdict_t::unsafe;
    // unsafe: the run
    unsigned threads = 0;
    global_state_t start;
    std::vector<witness_step_t> steps;
    // safe: the certificate, a basis of minimal states or an invariant
    bool has_invariant = false;
    std::vector<global_state_t> basis;
    std::vector<omega_state_t> invariant;
    // with a basis: shared states followed through, and ruled-out states
    std::vector<unsigned> transit;
    std::vector<witness_ruled_t> ruled;
    // safe: or the linear relaxation's certificate
    bool has_relaxation = false;
    std::vector<witness_relax_stage_t> relaxation;
};

// Both throw work_stopped_t once `stop` holds (asked every 4096 lines).
void write_witness(std::ostream& out, const witness_t& w, const stop_fn_t& stop = {});
// Throws std::runtime_error naming the witness line for anything that does
// not follow the format.
witness_t read_witness(std::istream& in, const stop_fn_t& stop = {});

// The whole text of the witness file at `path`, "-" for standard input;
// throws std::runtime_error "cannot read PATH (REASON)" when it cannot be
// read or is no text (spec/file_text.h), work_stopped_t once `stop` holds.
std::string read_witness_text(const std::string& path, const stop_fn_t& stop = {});

// What a confirmed witness consists of, for the checker's message: "a run
// of 6 step(s) from 2 thread(s)", "an invariant of 5 state(s)", "a linear
// certificate of 2 stage(s)" or "a certificate of 3 minimal state(s)" (and
// the states the relaxation rules out, when it has some).
std::string witness_summary(const witness_t& w);

// Reference coverability checker for thread transition systems, used to
// cross-check kestrel's engines. It reads .tts files itself and shares no
// code with the engines: every routine here is the plainest correct version
// (vectors and linear scans), not a fast one.
//
// Invariant: a State always has counts.size() == System::L, and every
// shared/local index stored in a System, State or Transition is in range.
// The parsers and the analysis entry points reject anything else.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace oracle {

enum class Kind { Thread, Broadcast, Spawn };

struct Transition {
    unsigned s1 = 0, l1 = 0, s2 = 0, l2 = 0;
    Kind kind = Kind::Thread;
    friend bool operator==(const Transition&, const Transition&) = default;
};

struct System {
    unsigned S = 0;  // number of shared states
    unsigned L = 0;  // number of local states
    std::vector<Transition> transitions;
};

// A global state, or (as a target / basis element) the upward-closed set of
// states with the same shared state and at least these counts.
struct State {
    unsigned shared = 0;
    std::vector<unsigned> counts;  // counts[l] = threads in local state l
    friend auto operator<=>(const State&, const State&) = default;
};

// A run: start from `initial_threads` threads in the initial local state
// (together with the initial shared state), then apply the transitions with
// these indices into System::transitions, in order.
struct Witness {
    unsigned initial_threads = 0;
    std::vector<std::size_t> steps;
};

// Throws std::runtime_error on malformed input.
System parse_tts(std::istream& in);
// Target text "s|l1,l2,..." (the list may be empty: "s|"). Throws
// std::runtime_error when malformed or out of range for `sys`.
State parse_target(const std::string& text, const System& sys);
// Inverse of parse_target, locals in ascending order.
std::string target_text(const State& s);
// Separator token of a transition kind: "->", "~>" or "+>".
const char* separator(Kind k);

unsigned total_threads(const State& s);
// a <= b: same shared state and a.counts <= b.counts componentwise.
bool leq(const State& a, const State& b);
// The state with `n` threads in `i_local` and shared state `i_shared`.
State initial_state(const System& sys, unsigned i_shared, unsigned i_local, unsigned n);

// Successor of `c` under `t`, or nothing when `t` is not enabled in `c`.
std::optional<State> step(const State& c, const Transition& t);

struct Replay {
    State final_state;
    unsigned peak_threads = 0;  // most threads alive at any point of the run
};
// Applies `steps` from `start`; nothing if some step is not enabled.
std::optional<Replay> replay(const System& sys, const State& start,
                             const std::vector<std::size_t>& steps);

// Minimal elements of the set of states whose successor under `t` is >= v
// (empty when there are none). oracle.cpp derives the rule for each kind.
std::vector<State> predecessors(const Transition& t, const State& v);

struct BasisElement {
    State state;
    // A run that, applied to `state` (or any larger state), reaches a state
    // covering the target. Empty for the target itself.
    std::vector<std::size_t> run;
};

struct BackwardResult {
    bool coverable = false;
    // Minimal elements of the set of states from which the target can be
    // covered (an antichain).
    std::vector<BasisElement> basis;
    // When coverable: a covering run from an initial state. In the
    // parameterized setting it starts from the fewest threads that can cover
    // the target at all.
    std::optional<Witness> witness;
};

BackwardResult backward_coverable(const System& sys, const State& target, unsigned i_shared,
                                  unsigned i_local, bool single);

struct ForwardResult {
    bool coverable = false;
    bool cap_hit = false;  // some successor was skipped for exceeding thread_cap
    // When coverable: a shortest covering run from the smallest initial
    // thread count that has one within the cap.
    std::optional<Witness> witness;
};

// Explicit-state search from each initial thread count n = 0..max_threads
// in turn (single: n = 1 only), never keeping a state with more than
// thread_cap threads. A cover found is real; finding none proves nothing.
ForwardResult forward_bounded_coverable(const System& sys, const State& target, unsigned i_shared,
                                        unsigned i_local, bool single, unsigned max_threads,
                                        unsigned thread_cap);
// Same, with room for four threads created by spawns.
ForwardResult forward_bounded_coverable(const System& sys, const State& target, unsigned i_shared,
                                        unsigned i_local, bool single, unsigned max_threads);

}  // namespace oracle

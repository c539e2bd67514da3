// The thread transition system of a net: tokens become threads.
//
// Locals: 0 = POOL (fresh tokens), 1..n = the places in `vars` order,
// n+1 = SINK (consumed tokens), n+2 = FLAG. Shared states: 0 = INIT, the
// init chain (one move POOL -> p per initial token), FILL (a loop POOL -> p
// for every place that may start with more tokens, and FILL -> IDLE), IDLE,
// one chain per rule, HIT, one chain per target cone. A rule's chain runs
// from IDLE back to IDLE: it takes every token the rule needs (p -> SINK),
// puts back what stays plus the constants (POOL -> p), then moves each
// origin with one broadcast (destinations first, so no token moves twice):
// constants apply before transfers, so an origin's constant moves with it.
// Every intermediate state has
// one way in and one way out, so a chain runs whole or gets stuck before it
// changes anything that matters. A cone's chain takes its tokens and moves
// POOL -> FLAG into HIT. The net's target is coverable iff HIT|FLAG is,
// from INIT with any number of threads in POOL.
//
// A decrement x' = ... - c needs c tokens in x before the rule, as a guard
// x >= c would, whether or not x is named on the right. Rules whose chain is empty, or equal to an earlier
// rule's, are dropped; so are repeated cones.
//
// Invariant: every transition's shared states are below S and its locals
// below L; `origin` has one entry per transition.
#pragma once

#include "spec/spec_net.h"
#include "spec/stop_poll.h"

#include <cstdint>
#include <iosfwd>
#include <vector>

struct spec_transition_t {
    unsigned s1 = 0, l1 = 0, s2 = 0, l2 = 0;
    bool broadcast = false;
    friend bool operator==(const spec_transition_t&, const spec_transition_t&) = default;
};

// What a transition of the translation stands for.
struct spec_origin_t {
    enum kind_t : std::uint8_t { init, fill, rule, cone } kind = init;
    unsigned index = 0; // into petri_net_t::transitions or ::cones
};

struct spec_tts_t {
    unsigned S = 0, L = 0;
    std::vector<spec_transition_t> transitions;
    std::vector<spec_origin_t> origin;
    unsigned fill = 0, idle = 0, hit = 0; // shared states (INIT is 0)
    unsigned sink = 0, flag = 0;          // locals (POOL is 0, place p is p + 1)
    unsigned rules_kept = 0, rules_noop = 0, rules_repeated = 0, cones_kept = 0;
    unsigned parametric = 0, unmentioned = 0; // places that may start with more tokens; of them, not in init
};

// Largest number of shared states or transitions a translation may have.
constexpr std::uint64_t spec_max_size = 4194304;

// Throws spec_error (naming the rule's line) for a rule whose transfers form
// a cycle, and when the system would exceed spec_max_size; work_stopped_t
// once `stop` holds (asked every 65536 moves made).
spec_tts_t translate_spec(const petri_net_t& net, const stop_fn_t& stop = {});

// Writes the system as a .tts file: spec_tts_header_lines comment lines,
// then "S L", then one transition per line in order, so transition i is on
// line spec_tts_header_lines + 2 + i. Throws work_stopped_t once `stop`
// holds (asked every 65536 transitions written).
void write_spec_tts(std::ostream& out, const petri_net_t& net, const spec_tts_t& tts, const stop_fn_t& stop = {});
constexpr unsigned spec_tts_header_lines = 4;
// The line of transition `index` in the written file.
inline unsigned spec_tts_line(std::size_t index) { return static_cast<unsigned>(spec_tts_header_lines + 2 + index); }

#include "check/witness_check.h"

#include "check/relaxation_check.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <unordered_map>

namespace {

std::string fits(const tts_system_t& sys, const global_state_t& s, const char* what)
{
    if (s.shared >= sys.S)
        return std::string(what) + " " + state_text(s) + " has a shared state out of range";
    for (const thread_count_t& e : s.locals)
        if (e.local >= sys.L)
            return std::string(what) + " " + state_text(s) + " has a local state out of range";
    return {};
}

bool holds(const std::vector<unsigned>& v, unsigned x) { return std::binary_search(v.begin(), v.end(), x); }

void insert_sorted(std::vector<unsigned>& v, unsigned x) { v.insert(std::upper_bound(v.begin(), v.end(), x), x); }

// Whether `s` lies below some initial state: the initial shared state and
// every thread in the initial local (one thread at most when single).
bool below_initial(const global_state_t& s, const witness_problem_t& p)
{
    if (s.shared != p.i_shared || (p.single && s.locals.size() > 1))
        return false;
    return s.locals.size() == s.locals.count(p.i_local);
}

// The minimal states c with apply_transition(t, c) >= v. Each rule follows
// from the successor of c:
// - thread: c - l1 + l2 (c holds l1). It covers v iff c - l1 covers v - l2
//   (one l2 less, if v has one); so c = (v minus one l2) plus l1.
// - spawn: c + l2 (c holds l1). It covers v iff c covers v minus one l2;
//   add l1 when that lacks it.
// - broadcast, l1 = l2: only the shared state changes; c = v.
// - broadcast, l1 != l2: every l1 becomes l2, so nothing is left in l1: v
//   must hold no l1. The l2 of v may come from l1 or l2 before: one minimal
//   c for each j = 0..(number of l2 in v), with j of them in l1.
// Every c returned is replayed by the caller, so a wrong rule is caught as
// a state that does not lead to v.
std::vector<global_state_t> minimal_predecessors(const tts_transition_t& t, const global_state_t& v)
{
    if (v.shared != t.s2)
        return {};
    global_state_t c = v;
    c.shared = t.s1;
    switch (t.kind) {
    case move_kind_t::thread:
        c.locals.remove(t.l2);
        c.locals.add(t.l1);
        return {c};
    case move_kind_t::spawn:
        c.locals.remove(t.l2);
        if (!c.locals.contains(t.l1))
            c.locals.add(t.l1);
        return {c};
    case move_kind_t::broadcast: {
        if (t.l1 == t.l2)
            return {c};
        if (v.locals.contains(t.l1))
            return {};
        std::vector<global_state_t> out{c};
        while (c.locals.remove(t.l2)) {
            c.locals.add(t.l1);
            out.push_back(c);
        }
        return out;
    }
    }
    return {};
}

std::string check_counterexample(const tts_system_t& sys, const witness_t& w, stop_poll_t& poll)
{
    const witness_problem_t& p = w.problem;
    if (p.single && w.threads != 1)
        return "a run from the single initial state starts with one thread, not " + std::to_string(w.threads);
    if (std::string e = fits(sys, w.start, "the initial state"); !e.empty())
        return e;
    if (w.start.locals.size() != w.threads || !below_initial(w.start, p))
        return "the run starts in " + state_text(w.start) + ", which is not the initial state with " +
               std::to_string(w.threads) + " thread(s)";

    std::unordered_map<unsigned, const tts_transition_t*> by_line;
    for (const tts_transition_t& t : sys.transitions) {
        poll.tick();
        by_line[t.line] = &t;
    }
    global_state_t current = w.start;
    for (std::size_t i = 0; i < w.steps.size(); ++i) {
        poll.tick(1 + current.locals.size() / 64); // a step copies the state
        const witness_step_t& step = w.steps[i];
        const std::string which = "step " + std::to_string(i + 1) + " (line " + std::to_string(step.line) + ")";
        const auto found = by_line.find(step.line);
        if (found == by_line.end())
            return which + ": the input has no transition on that line";
        const tts_transition_t& t = *found->second;
        if (transition_text(t) != step.transition)
            return which + ": the line holds " + transition_text(t) + ", not " + step.transition;
        const std::optional<global_state_t> next = apply_transition(t, current);
        if (!next)
            return which + ": " + step.transition + " is not enabled in " + state_text(current);
        if (*next != step.state)
            return which + ": " + step.transition + " leads from " + state_text(current) + " to " +
                   state_text(*next) + ", not " + state_text(step.state);
        current = *next;
    }
    if (!covered_by(p.target, current))
        return "the run ends in " + state_text(current) + ", which does not cover the target " +
               state_text(p.target);
    return {};
}

// The states whose upward closure a basis certificate claims to contain no
// coverable state: the basis and the ruled-out states, by shared state.
// Each state is kept with the set of its locals as bits modulo 64: a state
// whose bits are not all among those of s does not lie below s, which spares
// most multiset comparisons.
class certificate_closure
{
public:
    void add(const global_state_t& s) { by_shared_[s.shared].push_back({bits(s), &s}); }

    // The states at shared state `shared`: what `holds_above` looks through.
    std::size_t states_at(unsigned shared) const
    {
        const auto it = by_shared_.find(shared);
        return it == by_shared_.end() ? 0 : it->second.size();
    }

    bool holds_above(const global_state_t& s) const
    {
        const auto it = by_shared_.find(s.shared);
        if (it == by_shared_.end())
            return false;
        const std::uint64_t in_s = bits(s);
        return std::any_of(it->second.begin(), it->second.end(), [&](const entry_t& b) {
            return (b.bits & ~in_s) == 0 && covered_by(*b.state, s);
        });
    }

private:
    struct entry_t {
        std::uint64_t bits;
        const global_state_t* state;
    };

    static std::uint64_t bits(const global_state_t& s)
    {
        std::uint64_t out = 0;
        for (const thread_count_t& e : s.locals)
            out |= std::uint64_t{1} << (e.local % 64);
        return out;
    }

    std::unordered_map<unsigned, std::vector<entry_t>> by_shared_;
};

// The basis and the ruled-out states: within the system's ranges, none
// below an initial state, the ruled-out ones by their stages; each added to
// `closure`. Returns "" or the first fault.
std::string collect_closure(const tts_system_t& sys, const witness_t& w, certificate_closure& closure,
                            stop_poll_t& poll)
{
    const witness_problem_t& p = w.problem;
    for (const global_state_t& b : w.basis) {
        poll.tick(1 + b.locals.size() / 64);
        if (std::string e = fits(sys, b, "basis state"); !e.empty())
            return e;
        if (below_initial(b, p))
            return "basis state " + state_text(b) + " lies below an initial state";
        closure.add(b);
    }
    for (const witness_ruled_t& r : w.ruled) {
        for (const global_state_t& s : r.states)
            if (std::string e = fits(sys, s, "ruled-out state"); !e.empty())
                return e;
        if (std::string e = check_ruled_out(sys, p, r.stages, r.states, poll.callback()); !e.empty())
            return "ruled-out states: " + e;
        for (const global_state_t& s : r.states)
            closure.add(s);
    }
    return {};
}

// The transit shared states as a table by shared state (1: transit).
// Returns "" or the first one out of range.
std::string read_transit(const tts_system_t& sys, const witness_t& w, std::vector<char>& transit)
{
    transit.assign(sys.S, 0);
    for (unsigned s : w.transit) {
        if (s >= sys.S)
            return "transit shared state " + std::to_string(s) + " is out of range";
        transit[s] = 1;
    }
    return {};
}

struct state_order {
    bool operator()(const global_state_t& a, const global_state_t& b) const
    {
        return a.shared != b.shared ? a.shared < b.shared : a.locals < b.locals;
    }
};

typedef std::unordered_map<unsigned, std::vector<const tts_transition_t*>> transitions_into_t;

// The transitions of `sys` by the shared state they lead to.
transitions_into_t transitions_into(const tts_system_t& sys, stop_poll_t& poll)
{
    transitions_into_t into;
    for (const tts_transition_t& t : sys.transitions) {
        poll.tick();
        into[t.s2].push_back(&t);
    }
    return into;
}

// Every predecessor of a basis state, and of a state reached from one
// through transit shared states, lies above the closure or is followed
// through; a chain through transit states longer than their number would
// have to repeat one, so it is refused rather than followed on. Stops at
// the first predecessor that breaks this.
transit_walk_t walk_closure(const tts_system_t& sys, const witness_t& w, const certificate_closure& closure,
                            const std::vector<char>& transit, stop_poll_t& poll)
{
    const transitions_into_t into = transitions_into(sys, poll);
    struct pending_t {
        global_state_t state;
        std::size_t depth;
    };
    std::vector<pending_t> work;
    for (const global_state_t& b : w.basis)
        work.push_back({b, 0});
    std::set<global_state_t, state_order> followed; // a state reached twice is followed once
    transit_walk_t walk;
    const auto fault = [&walk](transit_fault_t f, std::string reason) {
        walk.fault = f;
        walk.reason = std::move(reason);
        return walk;
    };
    while (!work.empty()) {
        const pending_t x = std::move(work.back());
        work.pop_back();
        const auto in = into.find(x.state.shared);
        if (in == into.end())
            continue;
        for (const tts_transition_t* t : in->second)
            for (global_state_t& c : minimal_predecessors(*t, x.state)) {
                // A predecessor is made, replayed and looked up above the
                // closure: its threads, and the closure's states at its
                // shared state, are the work.
                poll.tick(1 + c.locals.size() / 16 + closure.states_at(c.shared));
                const std::optional<global_state_t> next = apply_transition(*t, c);
                if (!next || !covered_by(x.state, *next))
                    return fault(transit_fault_t::internal, "internal: predecessor " + state_text(c) + " of " +
                                                                state_text(x.state) + " under line " +
                                                                std::to_string(t->line) + " does not lead to it");
                if (closure.holds_above(c))
                    continue;
                if (!transit[c.shared])
                    return fault(transit_fault_t::not_closed,
                                 "not closed under predecessors: " + state_text(c) + " reaches " +
                                     state_text(x.state) + " by line " + std::to_string(t->line) + " (" +
                                     transition_text(*t) + ") and lies above no basis state");
                if (below_initial(c, w.problem)) {
                    walk.followed.push_back(c);
                    return fault(transit_fault_t::below_initial,
                                 "transit state " + state_text(c) + " lies below an initial state");
                }
                if (x.depth + 1 > w.transit.size())
                    return fault(transit_fault_t::too_deep,
                                 "the predecessors through transit shared states go round a cycle (at " +
                                     state_text(c) + ")");
                if (followed.insert(c).second) {
                    walk.followed.push_back(c);
                    work.push_back({std::move(c), x.depth + 1});
                }
            }
    }
    return walk;
}

std::string check_certificate(const tts_system_t& sys, const witness_t& w, stop_poll_t& poll)
{
    certificate_closure closure;
    if (std::string e = collect_closure(sys, w, closure, poll); !e.empty())
        return e;
    std::vector<char> transit;
    if (std::string e = read_transit(sys, w, transit); !e.empty())
        return e;
    if (!closure.holds_above(w.problem.target))
        return "no basis state lies below the target " + state_text(w.problem.target);
    return walk_closure(sys, w, closure, transit, poll).reason;
}

// Omega locals hold any number of threads. `n` threads of local `l` fit
// in `s` when l is omega there or s has at least n of it.
bool room_for(const omega_state_t& s, unsigned l, std::uint64_t n)
{
    return holds(s.unbounded, l) || s.state.locals.count(l) >= n;
}

// Every state below `a` lies below `b`.
bool omega_below(const omega_state_t& a, const omega_state_t& b)
{
    if (a.state.shared != b.state.shared)
        return false;
    for (unsigned l : a.unbounded)
        if (!holds(b.unbounded, l))
            return false;
    for (const thread_count_t& e : a.state.locals)
        if (!room_for(b, e.local, e.count))
            return false;
    return true;
}

// The successor of `s` under `t`, taken as the largest successor of the
// states below s: it lies above the successor of every state below s, so
// the downward closure of an invariant is closed under successors when each
// of these lies below one of its states. Nothing when no state below s
// enables t.
std::optional<omega_state_t> apply_to_omega(const tts_transition_t& t, const omega_state_t& s)
{
    if (s.state.shared != t.s1)
        return std::nullopt;
    omega_state_t d = s;
    d.state.shared = t.s2;
    thread_counts& v = d.state.locals;
    auto add = [&](unsigned l, std::uint64_t n) {
        if (!holds(d.unbounded, l))
            v.add(l, n);
    };
    switch (t.kind) {
    case move_kind_t::thread:
    case move_kind_t::spawn:
        if (!room_for(s, t.l1, 1))
            return std::nullopt;
        if (t.kind == move_kind_t::thread && !holds(s.unbounded, t.l1))
            v.remove(t.l1);
        add(t.l2, 1);
        break;
    case move_kind_t::broadcast: {
        if (t.l1 == t.l2)
            break;
        const std::uint64_t n = v.remove_all(t.l1);
        if (holds(d.unbounded, t.l1)) {
            d.unbounded.erase(std::lower_bound(d.unbounded.begin(), d.unbounded.end(), t.l1));
            if (!holds(d.unbounded, t.l2))
                insert_sorted(d.unbounded, t.l2);
            v.remove_all(t.l2);
        }
        add(t.l2, n);
        break;
    }
    }
    return d;
}

std::string omega_text(const omega_state_t& s)
{
    std::string out = state_text(s.state);
    for (std::size_t i = 0; i < s.unbounded.size(); ++i)
        out += (i == 0 ? " omega " : ",") + std::to_string(s.unbounded[i]);
    return out;
}

std::string check_invariant(const tts_system_t& sys, const witness_t& w, stop_poll_t& poll)
{
    const witness_problem_t& p = w.problem;
    std::unordered_map<unsigned, std::vector<const omega_state_t*>> by_shared;
    for (const omega_state_t& g : w.invariant) {
        poll.tick();
        if (std::string e = fits(sys, g.state, "invariant state"); !e.empty())
            return e;
        for (unsigned l : g.unbounded)
            if (l >= sys.L)
                return "invariant state " + omega_text(g) + " has a local state out of range";
        by_shared[g.state.shared].push_back(&g);
    }
    auto below_some = [&](const omega_state_t& h) {
        const auto it = by_shared.find(h.state.shared);
        poll.tick(1 + (it == by_shared.end() ? 0 : it->second.size()));
        return it != by_shared.end() && std::any_of(it->second.begin(), it->second.end(),
                                                    [&](const omega_state_t* g) { return omega_below(h, *g); });
    };
    // The initial states: any number of threads (one when single) in the
    // initial local.
    omega_state_t initial{{p.i_shared, {}}, {}};
    if (p.single)
        initial.state.locals.add(p.i_local);
    else
        initial.unbounded.push_back(p.i_local);
    if (!below_some(initial))
        return "the initial states lie below no invariant state";
    for (const omega_state_t& g : w.invariant) {
        poll.tick();
        if (omega_below({p.target, {}}, g))
            return "invariant state " + omega_text(g) + " covers the target " + state_text(p.target);
    }
    for (const omega_state_t& g : w.invariant)
        for (const tts_transition_t& t : sys.transitions) {
            poll.tick();
            const std::optional<omega_state_t> h = apply_to_omega(t, g);
            if (h && !below_some(*h))
                return "not closed under successors: line " + std::to_string(t.line) + " (" + transition_text(t) +
                       ") leads from " + omega_text(g) + " to " + omega_text(*h) + ", which lies below no state";
        }
    return {};
}

} // namespace

std::optional<global_state_t> apply_transition(const tts_transition_t& t, const global_state_t& c)
{
    if (c.shared != t.s1)
        return std::nullopt;
    global_state_t d = c;
    d.shared = t.s2;
    switch (t.kind) {
    case move_kind_t::thread:
        if (!d.locals.remove(t.l1))
            return std::nullopt;
        d.locals.add(t.l2);
        break;
    case move_kind_t::spawn:
        if (!d.locals.contains(t.l1))
            return std::nullopt;
        d.locals.add(t.l2);
        break;
    case move_kind_t::broadcast:
        d.locals.add(t.l2, d.locals.remove_all(t.l1));
        break;
    }
    return d;
}

bool covered_by(const global_state_t& a, const global_state_t& b)
{
    return a.shared == b.shared && threads_within(a.locals, b.locals);
}

std::string check_witness(const tts_system_t& sys, const witness_t& w, const stop_fn_t& stop)
{
    stop_poll_t poll(stop);
    const witness_problem_t& p = w.problem;
    if (std::string e = fits(sys, p.target, "the target"); !e.empty())
        return e;
    if (p.i_shared >= sys.S || p.i_local >= sys.L)
        return "the initial state is out of range";
    if (w.verdict == witness_verdict_t::unsafe)
        return check_counterexample(sys, w, poll);
    if (w.has_relaxation)
        return check_relaxation(sys, w, stop);
    return w.has_invariant ? check_invariant(sys, w, poll) : check_certificate(sys, w, poll);
}

transit_walk_t walk_transit_predecessors(const tts_system_t& sys, const witness_t& w)
{
    certificate_closure closure;
    for (const global_state_t& b : w.basis)
        closure.add(b);
    for (const witness_ruled_t& r : w.ruled)
        for (const global_state_t& s : r.states)
            closure.add(s);
    std::vector<char> transit(sys.S, 0);
    for (unsigned s : w.transit)
        transit[s] = 1;
    stop_poll_t poll(stop_fn_t{});
    return walk_closure(sys, w, closure, transit, poll);
}

// Tampered copies of a witness of a thread transition system, made item by
// item so that every check of the checker meets some of them: counts, states,
// steps, line numbers, transition texts and the threads line of a run; basis
// states, transit shared states, ruled groups (their states, stages, weights
// and unmarked places) of a basis certificate; invariant states and their
// omega locals; relaxation stages, weights and unmarked places; the problem
// (target, initial state) of every kind; and states or places outside the
// system. Some of the copies still hold (a larger target state of a run's
// last state removed, a basis state above another added, ...): the checker
// decides which, the copies only vary the witness.
#pragma once

#include "check/tts_system.h"
#include "check/witness.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace tamper_tts {

// Turns one witness into a list of labelled copies, each a whole witness with a small change. The
// function copies picks the route by the verdict and the witness's flags: a run, a relaxation, an
// invariant, or a basis with its ruled groups. The routes share state_variants for changes to a
// state and problem_variants for changes to the problem, while stage lists go through
// stage_copies, whose caller passes a function that puts a changed list back where it belongs.
// Everything is appended to one list, and the given witness is never altered.
typedef std::vector<std::pair<std::string, witness_t>> copies_t;

// Changes s in place, so callers pass a copy of the state.
inline void add_thread(global_state_t& s, unsigned l) { s.locals.add(l); }

// Every way to change one state by one thread or its shared state, named
// after `what`.
inline std::vector<std::pair<std::string, global_state_t>>
state_variants(const tts_system_t& sys, const global_state_t& s, const std::string& what)
{
    // With 2 shared states, 3 locals and a state that has threads in local 1 only, this gives five
    // variants: one removal, three additions and one other shared state.
    std::vector<std::pair<std::string, global_state_t>> out;
    // The loop runs over s while the removal is done on the copy x, so the sequence being walked
    // does not change. A local gives one removal for its entry, not one for each thread in it.
    for (const thread_count_t& e : s.locals) {
        global_state_t x = s;
        x.locals.remove(e.local);
        out.emplace_back(what + ": a thread in local " + std::to_string(e.local) + " removed", x);
    }
    for (unsigned l = 0; l < sys.L; ++l) {
        global_state_t x = s;
        add_thread(x, l);
        out.emplace_back(what + ": a thread added in local " + std::to_string(l), x);
    }
    for (unsigned sh = 0; sh < sys.S; ++sh)
        if (sh != s.shared) {
            global_state_t x = s;
            x.shared = sh;
            out.emplace_back(what + ": shared state " + std::to_string(sh), x);
        }
    return out;
}

// The problem changed: the target by a thread or its shared state, the
// initial state, single and many.
inline void problem_variants(const tts_system_t& sys, const witness_t& w, copies_t& out)
{
    for (auto& [what, t] : state_variants(sys, w.problem.target, "the target")) {
        witness_t x = w;
        x.problem.target = t;
        out.emplace_back(what, x);
    }
    witness_t x = w;
    // The label names the new setting, not the old one: a witness with a single initial thread
    // yields "many initial threads".
    x.problem.single = !w.problem.single;
    out.emplace_back(w.problem.single ? "many initial threads" : "a single initial thread", x);
    x = w;
    // Moves on to the next local and wraps round: with 3 locals, 2 becomes 0. With one local it
    // comes back to itself, and the test below then leaves the copy out. The remainder needs
    // sys.L, and sys.S further down, to be nonzero.
    x.problem.i_local = (w.problem.i_local + 1) % sys.L;
    if (x.problem.i_local != w.problem.i_local)
        out.emplace_back("another initial local", x);
    x = w;
    x.problem.i_shared = (w.problem.i_shared + 1) % sys.S;
    if (x.problem.i_shared != w.problem.i_shared)
        out.emplace_back("another initial shared state", x);
    x = w;
    // Locals are numbered from 0 to L - 1, so L is the first number outside.
    x.problem.target.locals.add(sys.L);
    out.emplace_back("a target local outside the system", x);
}

inline void run_copies(const tts_system_t& sys, const witness_t& w, copies_t& out)
{
    for (const int d : {-1, 1, 2}) {
        witness_t x = w;
        // The sum is done in int because d can be negative: 3 threads give 2, 4 and 5. A witness
        // with 0 threads gets the largest unsigned value from the -1.
        x.threads = static_cast<unsigned>(static_cast<int>(w.threads) + d);
        out.emplace_back("threads " + std::to_string(x.threads), x);
    }
    for (auto& [what, s] : state_variants(sys, w.start, "the first state")) {
        witness_t x = w;
        x.start = s;
        out.emplace_back(what, x);
        // The same changed start again, now with the threads line taken from it, so that this copy
        // is not told apart by a disagreement between the two.
        x.threads = static_cast<unsigned>(s.locals.size());
        out.emplace_back(what + ", threads to match", x);
    }
    for (std::size_t i = 0; i < w.steps.size(); ++i) {
        const std::string step = "step " + std::to_string(i + 1);
        for (const tts_transition_t& t : sys.transitions) {
            if (t.line == w.steps[i].line)
                continue;
            witness_t x = w;
            x.steps[i].line = t.line;
            out.emplace_back(step + ": line " + std::to_string(t.line), x);
            // x still has the other line from the copy before, so here line and text agree with
            // each other, while in the first copy the text was still the step's own.
            x.steps[i].transition = transition_text(t);
            out.emplace_back(step + ": line and text of line " + std::to_string(t.line), x);
        }
        witness_t x = w;
        // Names no transition as long as the system has none 100 lines further on.
        x.steps[i].line += 100;
        out.emplace_back(step + ": a line with no transition", x);
        x = w;
        for (const char* from : {"->", "~>", "+>"})
            if (const std::size_t at = x.steps[i].transition.find(from); at != std::string::npos) {
                // All separators are two characters long, so the text keeps its length: "->"
                // becomes "~>", and the other two become "->". Without the break, a "->" just
                // turned into "~>" would be found by the next round and turned back.
                x.steps[i].transition.replace(at, 2, std::string(from) == "->" ? "~>" : "->");
                break;
            }
        out.emplace_back(step + ": another separator in its text", x);
        for (auto& [what, s] : state_variants(sys, w.steps[i].state, step + "'s state")) {
            x = w;
            x.steps[i].state = s;
            out.emplace_back(what, x);
        }
        x = w;
        // A step holds its line, text and resulting state together, so one erase removes all three
        // and the next step follows directly on the state before.
        x.steps.erase(x.steps.begin() + static_cast<std::ptrdiff_t>(i));
        out.emplace_back(step + " dropped", x);
        x = w;
        x.steps.insert(x.steps.begin() + static_cast<std::ptrdiff_t>(i), w.steps[i]);
        out.emplace_back(step + " repeated", x);
    }
    problem_variants(sys, w, out);
}

inline void basis_copies(const tts_system_t& sys, const witness_t& w, copies_t& out)
{
    for (std::size_t i = 0; i < w.basis.size(); ++i) {
        const std::string state = "basis state " + std::to_string(i + 1);
        witness_t x = w;
        x.basis.erase(x.basis.begin() + static_cast<std::ptrdiff_t>(i));
        out.emplace_back(state + " dropped", x);
        for (auto& [what, s] : state_variants(sys, w.basis[i], state)) {
            x = w;
            x.basis[i] = s;
            out.emplace_back(what, x);
            x = w;
            // Here the original state stays and the variant joins it, whereas the copy before put
            // the variant in its place.
            x.basis.push_back(s);
            out.emplace_back(what + ", as one more state", x);
        }
    }
    witness_t x = w;
    // A state without threads is contained in every state with the same shared state, so this one
    // covers the initial state whatever its threads.
    x.basis.push_back({w.problem.i_shared, {}});
    out.emplace_back("the empty state at the initial shared state added", x);
    x = w;
    // Shared states end at S - 1, so S is the first one outside.
    x.basis.push_back({sys.S, {}});
    out.emplace_back("a basis state outside the system added", x);
    for (std::size_t i = 0; i < w.transit.size(); ++i) {
        x = w;
        x.transit.erase(x.transit.begin() + static_cast<std::ptrdiff_t>(i));
        out.emplace_back("transit shared state " + std::to_string(w.transit[i]) + " dropped", x);
        x = w;
        x.transit.push_back(w.transit[i]);
        out.emplace_back("transit shared state " + std::to_string(w.transit[i]) + " listed twice", x);
    }
    // The bound is <= on purpose: s == S offers a shared state outside the system. With S = 2 and
    // transit {1}, the copies add 0 and 2.
    for (unsigned s = 0; s <= sys.S; ++s)
        if (std::find(w.transit.begin(), w.transit.end(), s) == w.transit.end()) {
            x = w;
            x.transit.push_back(s);
            out.emplace_back("shared state " + std::to_string(s) + " made transit", x);
        }
    // Clearing an empty list would give back the original witness.
    if (!w.transit.empty()) {
        x = w;
        x.transit.clear();
        out.emplace_back("no transit shared states", x);
    }
    problem_variants(sys, w, out);
}

// Stages changed in one way, named, put back into copies of the witness.
template <class Set> struct stage_adder {
    // The adder keeps references to the witness, the label prefix and the output list, so it must
    // not outlive the stage_copies call that makes it.
    const witness_t& w;
    const std::string& where;
    // Called from a const operator(), so it has to be callable as const, which a lambda without
    // mutable is.
    Set set;
    copies_t& out;
    // v is the complete stage list. Each call starts from a new copy of w, so callers may go on
    // changing the same v.
    void operator()(const std::string& what, const std::vector<witness_relax_stage_t>& v) const
    {
        witness_t x = w;
        set(x, v);
        out.emplace_back(where + what, x);
    }
};

// Stage k changed: a weight raised, lowered, dropped or given twice, an
// unmarked place dropped, a place weighed or named unmarked besides; the
// stage dropped, repeated or swapped with the next.
template <class Add> void one_stage_copies(const tts_system_t& sys, const std::vector<witness_relax_stage_t>& stages,
                                           std::size_t k, const Add& add)
{
    const std::string stage = "stage " + std::to_string(k + 1);
    const witness_relax_stage_t& st = stages[k];
    std::vector<witness_relax_stage_t> v = stages;
    // A place with weight 2 gives four copies: weight 3, weight 1, no entry, and two entries. With
    // weight 1 the lowered copy falls away, since dropping the entry covers it.
    for (std::size_t i = 0; i < st.weights.size(); ++i) {
        v = stages;
        v[k].weights[i].second += 1;
        add(stage + ": a weight raised", v);
        if (st.weights[i].second > 1) {
            v = stages;
            v[k].weights[i].second -= 1;
            add(stage + ": a weight lowered", v);
        }
        v = stages;
        v[k].weights.erase(v[k].weights.begin() + static_cast<std::ptrdiff_t>(i));
        add(stage + ": a weight dropped", v);
        v = stages;
        // The second entry repeats place and weight exactly, so only the duplicate itself differs.
        v[k].weights.push_back(st.weights[i]);
        add(stage + ": a place weighed twice", v);
    }
    for (std::size_t i = 0; i < st.unmarked.size(); ++i) {
        v = stages;
        v[k].unmarked.erase(v[k].unmarked.begin() + static_cast<std::ptrdiff_t>(i));
        add(stage + ": an unmarked place dropped", v);
    }
    for (unsigned i = 0; i < sys.S + sys.L; ++i) {
        // One index runs over both kinds of place, shared states first, and the flag is true for a
        // local. With S = 2 and L = 3, i = 1 is shared state 1 and i = 4 is local 2.
        const witness_place_t p{i >= sys.S, i >= sys.S ? i - sys.S : i};
        v = stages;
        // The stage's invariant flag decides whether the place is weighed or named unmarked. A
        // place already in the list concerned matches neither branch and gives no copy.
        if (st.invariant &&
            std::none_of(st.weights.begin(), st.weights.end(), [&](const auto& y) { return y.first == p; })) {
            v[k].weights.emplace_back(p, 1);
            add(stage + ": a place weighed 1", v);
        } else if (!st.invariant && std::find(st.unmarked.begin(), st.unmarked.end(), p) == st.unmarked.end()) {
            v[k].unmarked.push_back(p);
            add(stage + ": an unmarked place added", v);
        }
    }
    v = stages;
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(k));
    add(stage + " dropped", v);
    v = stages;
    // The copy goes directly before the original, so the two equal stages are neighbours.
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(k), stages[k]);
    add(stage + " repeated", v);
    if (k + 1 < stages.size()) {
        v = stages;
        std::swap(v[k], v[k + 1]);
        add(stage + " swapped with the next", v);
    }
}

// Tampered stages, each stage changed and stages added; `set` puts them
// back into a copy of the witness.
template <class Set> void stage_copies(const tts_system_t& sys, const witness_t& w,
                                       const std::vector<witness_relax_stage_t>& stages, const std::string& where,
                                       Set set, copies_t& out)
{
    const stage_adder<Set> add{w, where, set, out};
    for (std::size_t k = 0; k < stages.size(); ++k)
        one_stage_copies(sys, stages, k, add);
    std::vector<witness_relax_stage_t> v = stages;
    v.push_back({});
    add("an empty unmarked stage appended", v);
    v = stages;
    // The type is spelled out because a bare {} could be read by insert as an empty list of
    // stages.
    v.insert(v.begin(), witness_relax_stage_t{});
    add("an empty unmarked stage first", v);
    v = stages;
    // The braces give the flag, the unmarked places and the weights in that order; {true, sys.L}
    // is a local one past the last.
    v.push_back({false, {{true, sys.L}}, {}});
    add("an unmarked local outside the system appended", v);
}

inline void ruled_copies(const tts_system_t& sys, const witness_t& w, copies_t& out)
{
    for (std::size_t g = 0; g < w.ruled.size(); ++g) {
        const std::string group = "ruled group " + std::to_string(g + 1) + ", ";
        const witness_ruled_t& r = w.ruled[g];
        // The lambda captures the group number by value and replaces only that group's stages, so
        // the group's states stay as they were in these copies.
        stage_copies(
            sys, w, r.stages, group,
            [g](witness_t& x, const std::vector<witness_relax_stage_t>& v) { x.ruled[g].stages = v; }, out);
        for (std::size_t i = 0; i < r.states.size(); ++i) {
            witness_t x = w;
            x.ruled[g].states.erase(x.ruled[g].states.begin() + static_cast<std::ptrdiff_t>(i));
            out.emplace_back(group + "a ruled state dropped", x);
            for (auto& [what, s] : state_variants(sys, r.states[i], group + "ruled state " + std::to_string(i + 1))) {
                x = w;
                x.ruled[g].states[i] = s;
                out.emplace_back(what, x);
            }
        }
        witness_t x = w;
        x.ruled.erase(x.ruled.begin() + static_cast<std::ptrdiff_t>(g));
        out.emplace_back(group + "dropped", x);
        x = w;
        // The target is appended without a look at the states present, so it may occur twice in
        // the group.
        x.ruled[g].states.push_back(w.problem.target);
        out.emplace_back(group + "the target added", x);
    }
}

inline void invariant_copies(const tts_system_t& sys, const witness_t& w, copies_t& out)
{
    for (std::size_t i = 0; i < w.invariant.size(); ++i) {
        const std::string state = "invariant state " + std::to_string(i + 1);
        const omega_state_t& g = w.invariant[i];
        witness_t x = w;
        x.invariant.erase(x.invariant.begin() + static_cast<std::ptrdiff_t>(i));
        out.emplace_back(state + " dropped", x);
        for (auto& [what, s] : state_variants(sys, g.state, state)) {
            x = w;
            // Only the state is replaced; the list of omega locals stays, so the two can come to
            // differ in which locals they mention.
            x.invariant[i].state = s;
            out.emplace_back(what, x);
        }
        // Goes one past the last local, so L itself is made omega too unless it is already listed.
        for (unsigned l = 0; l <= sys.L; ++l) {
            x = w;
            std::vector<unsigned>& omega = x.invariant[i].unbounded;
            // Needs the omega list in ascending order, and inserting at this position keeps it so.
            // From {0, 2}, local 1 gives {0, 1, 2} and local 2 gives {0}.
            const auto at = std::lower_bound(omega.begin(), omega.end(), l);
            // Worked out before the list changes, because erasing or inserting makes the iterator
            // invalid while the label still needs the answer.
            const bool had = at != omega.end() && *at == l;
            if (had)
                omega.erase(at);
            else
                omega.insert(at, l);
            out.emplace_back(state + ": local " + std::to_string(l) + (had ? " no longer omega" : " made omega"), x);
        }
    }
    witness_t x = w;
    // The target comes in with no omega locals, so it stands for its own thread counts alone.
    x.invariant.push_back({w.problem.target, {}});
    out.emplace_back("the target added as an invariant state", x);
    problem_variants(sys, w, out);
}

// The order of the tests matters: the verdict is looked at first, so an unsafe witness is treated
// as a run whatever its flags say, and a relaxation goes before an invariant.
inline copies_t copies(const tts_system_t& sys, const witness_t& w)
{
    copies_t out;
    if (w.verdict == witness_verdict_t::unsafe)
        run_copies(sys, w, out);
    else if (w.has_relaxation) {
        stage_copies(
            sys, w, w.relaxation, "",
            [](witness_t& x, const std::vector<witness_relax_stage_t>& v) { x.relaxation = v; }, out);
        // Called here because stage_copies, which also serves the ruled groups, does not vary the
        // problem itself.
        problem_variants(sys, w, out);
    } else if (w.has_invariant)
        invariant_copies(sys, w, out);
    else {
        basis_copies(sys, w, out);
        // Leaves the problem alone, since basis_copies has already varied it. A certificate
        // without ruled groups gets nothing added here.
        ruled_copies(sys, w, out);
    }
    return out;
}

} // namespace tamper_tts

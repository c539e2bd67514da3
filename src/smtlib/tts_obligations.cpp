/*
 * Turns a witness of a thread transition system into solver obligations in one of four forms: a
 * run, a relaxation certificate, an invariant or a basis certificate. The entry point at the end
 * first states that the witness answers the expected problem, if one is given, then that it names
 * only states of the system; a failure there ends the export, so the later steps can count on the
 * range. Next it registers one count variable per local of the universe and hands over to the
 * writer of the chosen form. The run is one obligation that expects sat; the others assert a
 * counterexample and expect unsat.
 */
#include "smtlib/tts_obligations.h"

#include "check/witness_check.h"
#include "smtlib/tts_stage_obligations.h"
#include "smtlib/tts_terms.h"

#include <algorithm>
#include <unordered_map>

namespace tts_terms {
namespace {

// The largest shared state and local that the witness names where the
// checker asks them to lie within the system (one more than the largest:
// 0 when none is named).
struct named_range_t {
    unsigned shared = 0, local = 0;
    void state(const global_state_t& s)
    {
        shared = std::max(shared, s.shared + 1);
        for (const thread_count_t& e : s.locals)
            local = std::max(local, e.local + 1);
    }
    // A local place with index 4 raises the local bound to 5 and leaves the shared bound as it
    // was.
    void place(const witness_place_t& p)
    {
        (p.local ? local : shared) = std::max(p.local ? local : shared, p.index + 1);
    }
};

// Reads every section whatever the verdict; empty sections leave the bounds alone.
named_range_t named_range(const witness_t& w)
{
    named_range_t r;
    r.state(w.problem.target);
    // The initial shared state and local go in as a state with one thread, so both bounds are
    // raised.
    r.state({w.problem.i_shared, {w.problem.i_local}});
    r.state(w.start);
    for (const witness_step_t& s : w.steps)
        r.state(s.state);
    for (const global_state_t& b : w.basis)
        r.state(b);
    for (const unsigned s : w.transit)
        r.shared = std::max(r.shared, s + 1);
    const auto stages = [&r](const std::vector<witness_relax_stage_t>& v) {
        for (const witness_relax_stage_t& st : v) {
            for (const witness_place_t& p : st.unmarked)
                r.place(p);
            for (const auto& [p, weight] : st.weights)
                r.place(p);
        }
    };
    for (const witness_ruled_t& g : w.ruled) {
        stages(g.stages);
        for (const global_state_t& s : g.states)
            r.state(s);
    }
    stages(w.relaxation);
    for (const omega_state_t& g : w.invariant) {
        // An omega state keeps its unbounded locals apart from its counts, so both lists have to
        // be read.
        r.state(g.state);
        for (const unsigned l : g.unbounded)
            r.local = std::max(r.local, l + 1);
    }
    return r;
}

// Whether the witness names only states of the system, as an obligation;
// false when it does not (nothing else can be stated then).
bool write_range(smt_writer& out, const tts_system_t& sys, const witness_t& w)
{
    const named_range_t r = named_range(w);
    out.begin("the witness names only shared states below " + num(sys.S) + " and locals below " + num(sys.L));
    out.comment("one more than the largest shared state and local the witness names, against the system's numbers");
    // Bounds 3 and 5 against S = 4 and L = 4 give (not (and (<= 3 4) (<= 5 4))), which is true:
    // the solver answers sat where unsat is expected. The value returned below is the same test,
    // so the caller stops exactly when this obligation fails.
    out.assert_that(
        smt_not(smt_and({smt_op("<=", num(r.shared), num(sys.S)), smt_op("<=", num(r.local), num(sys.L))})));
    out.end();
    return r.shared <= sys.S && r.local <= sys.L;
}

void write_problem(smt_writer& out, const witness_problem_t& have, const witness_problem_t& want)
{
    out.begin("the witness answers the problem: target " + state_text(want.target) + " from shared state " +
              num(want.i_shared) + ", " + (want.single ? "one thread" : "any number of threads") + " in local " +
              num(want.i_local));
    // Only constants are compared, so a single difference makes the negated conjunction true and
    // the answer sat. The sizes belong here because the loop below pairs threads only up to the
    // shorter list: targets of 2 and 3 threads could agree on every pair.
    std::vector<std::string> same{smt_op("=", num(have.target.shared), num(want.target.shared)),
                                  smt_op("=", num(have.i_shared), num(want.i_shared)),
                                  smt_op("=", num(have.i_local), num(want.i_local)),
                                  smt_op("=", num(have.single), num(want.single)),
                                  smt_op("=", num(have.target.locals.size()), num(want.target.locals.size()))};
    const std::vector<unsigned> have_threads = have.target.locals.listed(), want_threads = want.target.locals.listed();
    for (std::size_t i = 0; i < std::min(have_threads.size(), want_threads.size()); ++i)
        same.push_back(smt_op("=", num(have_threads[i]), num(want_threads[i])));
    out.comment("the witness's numbers, each against the problem's");
    out.assert_that(smt_not(smt_and(same)));
    out.end();
}

// The steps of a run between its pinned states i and i + 1.
void write_run_step(smt_writer& out, const witness_t& w, std::size_t i, const std::set<unsigned>& universe,
                    const std::unordered_map<unsigned, const tts_transition_t*>& by_line)
{
    // The count of local 5 in state 2 is named r2_5. write_run declares the variables by the same
    // scheme, so the two must change together.
    const auto at = [](std::size_t k) { return [k](unsigned l) { return "r" + num(k) + "_" + num(l); }; };
    const witness_step_t& step = w.steps[i];
    const global_state_t& from = i == 0 ? w.start : w.steps[i - 1].state;
    const auto found = by_line.find(step.line);
    // Both the line and the text must match. If not, "false" makes the whole run unsat against its
    // expected sat, and there is no transition to state further constraints with.
    if (found == by_line.end() || transition_text(*found->second) != step.transition) {
        out.comment("step " + num(i + 1) + ": line " + num(step.line) + " does not hold " + step.transition);
        out.assert_that("false");
        return;
    }
    const tts_transition_t& t = *found->second;
    out.comment("step " + num(i + 1) + ": " + transition_name(t));
    out.assert_that(smt_op("=", num(from.shared), num(t.s1)));
    out.assert_that(smt_op("=", num(step.state.shared), num(t.s2)));
    out.assert_that(enabled(t, at(i)));
    // Goes over the whole universe, not just the two locals of the transition, so a recorded count
    // that changes elsewhere contradicts the run.
    for (const unsigned l : universe)
        out.assert_that(smt_op("=", at(i + 1)(l), after(t, l, at(i))));
}

// The run: the witness's states pinned, the steps between them.
void write_run(smt_writer& out, const tts_system_t& sys, const witness_t& w, const std::set<unsigned>& universe)
{
    const witness_problem_t& p = w.problem;
    // Every variable declared here is pinned to a number, so at most one assignment exists and one
    // false constraint turns the answer to unsat.
    out.begin("the run of " + num(w.steps.size()) + " step(s) from " + num(w.threads) +
                  " thread(s) covers the target " + state_text(p.target),
              true);
    const auto at = [](std::size_t i) { return [i](unsigned l) { return "r" + num(i) + "_" + num(l); }; };
    // Entry 0 is the start and entry i + 1 the state after step i, so the list is never empty,
    // even for a run without steps.
    std::vector<const global_state_t*> states{&w.start};
    for (const witness_step_t& s : w.steps)
        states.push_back(&s.state);
    for (std::size_t i = 0; i < states.size(); ++i) {
        out.poll();
        const counts_t c = counts_of(states[i]->locals);
        for (const unsigned l : universe) {
            out.declare(at(i)(l));
            out.assert_that(smt_op("=", at(i)(l), num(count_at(c, l))));
        }
    }
    out.comment("the first state is initial, with the threads the witness starts with");
    out.declare("threads");
    // The thread count is tied to the witness's number and, below, to the sum of the first state's
    // counts: 3 threads announced over a start that holds 2 is unsat.
    out.assert_that(smt_op("=", "threads", num(w.threads)));
    std::vector<std::string> first;
    for (const unsigned l : universe)
        first.push_back(at(0)(l));
    out.assert_that(smt_op("=", "threads", smt_sum(first)));
    if (p.single)
        out.assert_that(smt_op("=", "threads", "1"));
    out.assert_that(smt_op("=", num(w.start.shared), num(p.i_shared)));
    out.assert_that(initial(p, universe, at(0)));
    // Holds pointers into sys.transitions; of two transitions with the same line, the later one is
    // kept.
    std::unordered_map<unsigned, const tts_transition_t*> by_line;
    for (const tts_transition_t& t : sys.transitions)
        by_line[t.line] = &t;
    for (std::size_t i = 0; i < w.steps.size(); ++i) {
        out.poll();
        write_run_step(out, w, i, universe, by_line);
    }
    out.comment("the last state covers the target");
    out.assert_that(smt_op("=", num(states.back()->shared), num(p.target.shared)));
    // Covering asks for the same shared state but only for enough threads: 2 target threads in
    // local 3 become a lower bound of 2 on that local's last count.
    for (const auto& [l, k] : counts_of(p.target.locals))
        out.assert_that(smt_op(">=", at(states.size() - 1)(l), num(k)));
    out.end();
}

void write_basis(smt_writer& out, const tts_system_t& sys, const witness_t& w, const std::set<unsigned>& universe)
{
    const witness_problem_t& p = w.problem;
    const transit_walk_t walk = walk_transit_predecessors(sys, w);
    // The pointers lead into the witness and into walk, which must both outlive them.
    std::vector<const global_state_t*> expanded, claimed, all; // basis and followed; basis and ruled; all three
    for (const global_state_t& s : w.basis)
        expanded.push_back(&s);
    for (const global_state_t& s : walk.followed)
        expanded.push_back(&s);
    for (const global_state_t& s : w.basis)
        claimed.push_back(&s);
    for (const witness_ruled_t& r : w.ruled)
        for (const global_state_t& s : r.states)
            claimed.push_back(&s);
    all = claimed;
    // expanded starts with the basis, which claimed already holds, so the offset skips it: with 4
    // basis and 2 followed states, entries 4 and 5 are added. This relies on the basis being
    // pushed first.
    all.insert(all.end(), expanded.begin() + static_cast<std::ptrdiff_t>(w.basis.size()), expanded.end());
    out.comment("the basis: " + num(w.basis.size()) + " state(s), and " + num(walk.followed.size()) +
                " followed through transit shared states");
    closure_funs in_basis, in_claimed, in_all;
    in_basis.define_up(out, "basis", expanded);
    in_claimed.define_up(out, "claimed", claimed);
    in_all.define_up(out, "covered", all);
    // Not strict: an earlier weights stage may weigh a ruled state more than the initial states,
    // not just the same.
    for (std::size_t g = 0; g < w.ruled.size(); ++g)
        write_tts_stages(out, sys, p, universe, w.ruled[g].stages, w.ruled[g].states, false,
                         "state(s) of ruled group " + num(g + 1));
    // An upward closure holds every state above the target when it holds
    // the target: the obligation is on its counts.
    const counts_t target = counts_of(p.target.locals);
    out.begin("the target " + state_text(p.target) + " lies above a basis or ruled state");
    out.assert_that(
        smt_not(in_claimed.holds(p.target.shared, [&target](unsigned l) { return num(count_at(target, l)); })));
    out.end();
    // With no such state at the initial shared state, the obligation would hold trivially and is
    // left out. Ruled states are not asked about here; their stages deal with them.
    if (in_basis.any_at(p.i_shared)) {
        out.begin("no initial state lies above a basis state or one followed through transit shared states");
        out.assert_that(initial(p, universe, n_var));
        out.assert_that(in_basis.holds(p.i_shared, n_var));
        out.end();
    }
    // Asserting "true" is sat by design, so the solver reports this obligation as failed.
    if (walk.fault == transit_fault_t::too_deep || walk.fault == transit_fault_t::internal) {
        out.begin("the predecessors through transit shared states are followed to their end (" + walk.reason + ")");
        out.assert_that("true");
        out.end();
    }
    std::vector<smt_member_t> closed;
    // Works backwards: a solution is a state that enables the transition, lands above a basis or
    // followed state, and itself lies above none of the basis, ruled or followed states.
    for (const tts_transition_t& t : sys.transitions)
        if (in_basis.any_at(t.s2)) // else it leads to no basis state
            closed.push_back(
                {transition_name(t),
                 {enabled(t, n_var), in_basis.holds(t.s2, after_terms(t, n_var)), smt_not(in_all.holds(t.s1, n_var))}});
    out.members("closed under ", closed);
}

// Works forwards, unlike the basis: a solution to a closure member is a state inside the invariant
// whose successor lies outside it. Together with the first two obligations this keeps reachable
// states away from the target.
void write_invariant(smt_writer& out, const tts_system_t& sys, const witness_t& w, const std::set<unsigned>& universe)
{
    const witness_problem_t& p = w.problem;
    closure_funs inv;
    inv.define_down(out, "inv", w.invariant, universe);
    out.begin("the initial states lie below an invariant state");
    out.assert_that(initial(p, universe, n_var));
    out.assert_that(smt_not(inv.holds(p.i_shared, n_var)));
    out.end();
    out.begin("no state below an invariant state covers the target " + state_text(p.target));
    for (const auto& [l, k] : counts_of(p.target.locals))
        out.assert_that(smt_op(">=", n_var(l), num(k)));
    out.assert_that(inv.holds(p.target.shared, n_var));
    out.end();
    std::vector<smt_member_t> closed;
    for (const tts_transition_t& t : sys.transitions)
        if (inv.any_at(t.s1)) // else no state of the invariant enables it
            closed.push_back(
                {transition_name(t),
                 {inv.holds(t.s1, n_var), enabled(t, n_var), smt_not(inv.holds(t.s2, after_terms(t, n_var)))}});
    out.members("closed under ", closed);
}

} // namespace
} // namespace tts_terms

smt_counts_t write_tts_obligations(std::ostream& os, const tts_system_t& sys, const witness_t& w,
                                   const smt_stop_t& stop, const witness_problem_t* answers)
{
    using namespace tts_terms;
    // These tests follow the same order as the dispatch at the end; keep them in step, or the
    // intro names another form than the one written.
    const char* kind = w.verdict == witness_verdict_t::unsafe ? "a run"
                       : w.has_relaxation                     ? "a relaxation certificate"
                       : w.has_invariant                      ? "an invariant"
                                                              : "a basis certificate";
    smt_writer out(os,
                   {std::string("kestrel-check --smtlib: the obligations of ") + kind + " for the target " +
                        state_text(w.problem.target) + " from shared state " + num(w.problem.i_shared) +
                        (w.problem.single ? ", one thread" : ", any number of threads") + " in local " +
                        num(w.problem.i_local),
                    "n<l> is the number of threads in local l of the state an obligation is about. Every obligation "
                    "stands alone",
                    "between (set-logic) and (reset), and holds when the solver gives the answer its echo and "
                    "(set-info :status) name."},
                   stop);
    // Needs nothing from the system, so it is stated even when the range obligation then ends the
    // export.
    if (answers)
        write_problem(out, w.problem, *answers);
    if (!write_range(out, sys, w))
        return out.counts();
    const std::set<unsigned> universe = universe_of(sys, w);
    // Must come before the closures, whose definitions may name only what is registered already. A
    // run uses its own variables per state instead.
    for (const unsigned l : universe)
        out.variable(n_var(l));
    // The relaxation is strict: an earlier weights stage must weigh the target exactly as the
    // initial states, and only the last one above them.
    if (w.verdict == witness_verdict_t::unsafe)
        write_run(out, sys, w, universe);
    else if (w.has_relaxation)
        write_tts_stages(out, sys, w.problem, universe, w.relaxation, {w.problem.target}, true, "target");
    else if (w.has_invariant)
        write_invariant(out, sys, w, universe);
    else
        write_basis(out, sys, w, universe);
    return out.counts();
}

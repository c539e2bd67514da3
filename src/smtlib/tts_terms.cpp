/*
 * Builds SMT-LIB text for states, moves and closures of the thread system. A state comes in as a
 * function from a local to its term, so the same code states a condition on the variables n<l> or,
 * through after_terms, on the state one move later. closure_funs first writes its define-funs
 * through the writer and remembers their names and parameters; holds then only builds calls to
 * them, so the define step has to come first.
 */
#include "smtlib/tts_terms.h"

namespace tts_terms {

counts_t counts_of(const thread_counts& locals)
{
    counts_t c;
    for (const thread_count_t& e : locals)
        c[e.local] = e.count;
    return c;
}

std::uint64_t count_at(const counts_t& c, unsigned l)
{
    const auto it = c.find(l);
    return it == c.end() ? 0 : it->second;
}

std::string num(std::uint64_t v)
{
    return std::to_string(v);
}

std::string n_var(unsigned l)
{
    return "n" + num(l);
}

std::string after(const tts_transition_t& t, unsigned l, const terms_t& c)
{
    // Handled before the l1 == l2 test below, because a spawn adds a thread even when it starts
    // and ends in the same local.
    if (t.kind == move_kind_t::spawn)
        return l == t.l2 ? smt_op("+", c(l), "1") : c(l);
    // Must precede the broadcast case: with l1 == l2 that case would yield "0" for l1 and lose the
    // threads that stay there.
    if (t.l1 == t.l2 || (l != t.l1 && l != t.l2))
        return c(l);
    if (t.kind == move_kind_t::thread)
        return smt_op(l == t.l1 ? "-" : "+", c(l), "1");
    return l == t.l1 ? "0" : smt_op("+", c(l), c(t.l1)); // a broadcast
}

terms_t after_terms(const tts_transition_t& t, const terms_t& c)
{
    // t is captured by reference and c by copy: the transition has to outlive the returned
    // function, while c may be a temporary.
    return [&t, c](unsigned l) { return after(t, l, c); };
}

std::string enabled(const tts_transition_t& t, const terms_t& c)
{
    // A broadcast also fires with no thread in l1 and then adds 0 to l2. A spawn needs its thread
    // in l1 although it leaves it there.
    return t.kind == move_kind_t::broadcast ? "true" : smt_op(">=", c(t.l1), "1");
}

std::string initial(const witness_problem_t& p, const std::set<unsigned>& universe, const terms_t& c)
{
    std::vector<std::string> f;
    for (const unsigned l : universe)
        if (l != p.i_local)
            f.push_back(smt_op("=", c(l), "0"));
    // When not single, the initial local gets no constraint here, not even a lower bound of 0.
    if (p.single)
        f.push_back(smt_op("=", c(p.i_local), "1"));
    return smt_and(f);
}

std::string transition_name(const tts_transition_t& t)
{
    return "line " + std::to_string(t.line) + " (" + transition_text(t) + ")";
}

std::set<unsigned> universe_of(const tts_system_t& sys, const witness_t& w)
{
    std::set<unsigned> u{w.problem.i_local};
    const auto add = [&u](const global_state_t& s) {
        for (const thread_count_t& e : s.locals)
            u.insert(e.local);
    };
    add(w.problem.target);
    for (const tts_transition_t& t : sys.transitions)
        u.insert({t.l1, t.l2});
    add(w.start);
    for (const witness_step_t& s : w.steps)
        add(s.state);
    for (const global_state_t& b : w.basis)
        add(b);
    for (const witness_ruled_t& r : w.ruled)
        for (const global_state_t& s : r.states)
            add(s);
    for (const omega_state_t& g : w.invariant) {
        add(g.state);
        // A local may be unbounded without appearing among the finite counts, so it is added
        // separately.
        u.insert(g.unbounded.begin(), g.unbounded.end());
    }
    const auto add_places = [&u](const std::vector<witness_relax_stage_t>& stages) {
        for (const witness_relax_stage_t& st : stages) {
            for (const witness_place_t& p : st.unmarked)
                if (p.local)
                    u.insert(p.index);
            for (const auto& [p, weight] : st.weights)
                if (p.local)
                    u.insert(p.index);
        }
    };
    add_places(w.relaxation);
    for (const witness_ruled_t& r : w.ruled)
        add_places(r.stages);
    return u;
}

void closure_funs::define_up(smt_writer& w, const std::string& tag, const std::vector<const global_state_t*>& states)
{
    // Parameters are the union of the locals named at one shared state. With counts {1:2} and
    // {3:1} at the same shared state, the body is x1 >= 2 or x3 >= 1 over x1 and x3.
    std::map<unsigned, std::vector<std::string>> bodies;
    std::map<unsigned, std::set<unsigned>> params;
    for (const global_state_t* s : states) {
        std::vector<std::string> atoms;
        for (const auto& [l, k] : counts_of(s->locals)) {
            atoms.push_back(smt_op(">=", "x" + num(l), num(k)));
            params[s->shared].insert(l);
        }
        bodies[s->shared].push_back(smt_and(atoms));
    }
    for (auto& [shared, body] : bodies)
        define(w, tag, shared, {params[shared].begin(), params[shared].end()}, smt_or(body));
}

void closure_funs::define_down(smt_writer& w, const std::string& tag, const std::vector<omega_state_t>& states,
                               const std::set<unsigned>& universe)
{
    std::map<unsigned, std::vector<std::string>> bodies;
    for (const omega_state_t& g : states) {
        const counts_t c = counts_of(g.state.locals);
        const std::set<unsigned> omega(g.unbounded.begin(), g.unbounded.end());
        std::vector<std::string> atoms;
        for (const unsigned l : universe)
            if (!omega.count(l))
                atoms.push_back(smt_op("<=", "x" + num(l), num(count_at(c, l))));
        bodies[g.state.shared].push_back(smt_and(atoms));
    }
    for (auto& [shared, body] : bodies)
        define(w, tag, shared, {universe.begin(), universe.end()}, smt_or(body));
}

std::string closure_funs::holds(unsigned shared, const terms_t& c) const
{
    const auto it = funs_.find(shared);
    // No state was given at this shared state, so the closure is empty there.
    if (it == funs_.end())
        return "false";
    std::vector<std::string> args;
    for (const unsigned l : it->second.params)
        args.push_back(c(l));
    return smt_call(it->second.name, args);
}

void closure_funs::define(smt_writer& w, const std::string& tag, unsigned shared, const std::vector<unsigned>& params,
                          const std::string& body)
{
    // The name joins tag and shared state, so closures written to one writer need different tags
    // to keep their names apart.
    fun_t f{tag + "_" + num(shared), params};
    std::vector<std::string> names;
    for (const unsigned l : params)
        names.push_back("x" + num(l));
    w.definition(f.name, smt_define(f.name, names, body));
    funs_[shared] = std::move(f);
}

} // namespace tts_terms

#include "smtlib/tts_obligations.h"

#include "evidence/concrete_step.h"
#include "evidence/locals.h"

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <unordered_map>

namespace tts_terms {

typedef std::map<unsigned, std::uint64_t> counts_t; // threads per local, sparse
typedef std::function<std::string(unsigned)> terms_t; // a state's thread count per local, as a term

counts_t counts_of(const thread_counts& locals)
{
    counts_t c;
    for (const thread_count_t& e : locals)
        c[e.local] = e.count;
    return c;
}

std::string n_var(unsigned l) { return "n" + std::to_string(l); }
std::string num(std::uint64_t v) { return std::to_string(v); }

// The threads in local l after t fires in a state with counts c.
std::string after(const tts_transition_t& t, unsigned l, const terms_t& c)
{
    if (t.kind == move_kind_t::spawn)
        return l == t.l2 ? smt_op("+", c(l), "1") : c(l);
    if (t.l1 == t.l2 || (l != t.l1 && l != t.l2))
        return c(l);
    if (t.kind == move_kind_t::thread)
        return smt_op(l == t.l1 ? "-" : "+", c(l), "1");
    return l == t.l1 ? "0" : smt_op("+", c(l), c(t.l1)); // a broadcast
}

terms_t after_terms(const tts_transition_t& t, const terms_t& c)
{
    return [&t, c](unsigned l) { return after(t, l, c); };
}

std::string enabled(const tts_transition_t& t, const terms_t& c)
{
    return t.kind == move_kind_t::broadcast ? "true" : smt_op(">=", c(t.l1), "1");
}

// The initial states: the initial shared state (fixed by the caller) and
// any number of threads (one when single) in the initial local.
std::string initial(const witness_problem_t& p, const std::set<unsigned>& universe, const terms_t& c)
{
    std::vector<std::string> f;
    for (const unsigned l : universe)
        if (l != p.i_local)
            f.push_back(smt_op("=", c(l), "0"));
    if (p.single)
        f.push_back(smt_op("=", c(p.i_local), "1"));
    return smt_and(f);
}

std::string transition_name(const tts_transition_t& t)
{
    return "line " + std::to_string(t.line) + " (" + transition_text(t) + ")";
}

// A closure of states by shared state, one define-fun each over the locals
// it constrains: upward (a basis) or downward (an invariant).
class closure_funs
{
public:
    void define_up(smt_writer& w, const std::string& tag, const std::vector<const global_state_t*>& states)
    {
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

    void define_down(smt_writer& w, const std::string& tag, const std::vector<omega_state_t>& states,
                     const std::set<unsigned>& universe)
    {
        std::map<unsigned, std::vector<std::string>> bodies;
        for (const omega_state_t& g : states) {
            const counts_t c = counts_of(g.state.locals);
            const std::set<unsigned> omega(g.unbounded.begin(), g.unbounded.end());
            std::vector<std::string> atoms;
            for (const unsigned l : universe)
                if (!omega.count(l))
                    atoms.push_back(smt_op("<=", "x" + num(l), num(c.count(l) ? c.at(l) : 0)));
            bodies[g.state.shared].push_back(smt_and(atoms));
        }
        for (auto& [shared, body] : bodies)
            define(w, tag, shared, {universe.begin(), universe.end()}, smt_or(body));
    }

    bool any_at(unsigned shared) const { return funs_.count(shared) != 0; }

    // Whether the state at `shared` with counts c lies in the closure.
    std::string holds(unsigned shared, const terms_t& c) const
    {
        const auto it = funs_.find(shared);
        if (it == funs_.end())
            return "false";
        std::vector<std::string> args;
        for (const unsigned l : it->second.params)
            args.push_back(c(l));
        return smt_call(it->second.name, args);
    }

private:
    struct fun_t {
        std::string name;
        std::vector<unsigned> params;
    };

    void define(smt_writer& w, const std::string& tag, unsigned shared, const std::vector<unsigned>& params,
                const std::string& body)
    {
        fun_t f{tag + "_" + num(shared), params};
        std::vector<std::string> names;
        for (const unsigned l : params)
            names.push_back("x" + num(l));
        w.command(smt_define(f.name, names, body));
        funs_[shared] = std::move(f);
    }

    std::map<unsigned, fun_t> funs_;
};

// Every local the problem, the transitions or the witness name.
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

void check_range(const tts_system_t& sys, const witness_t& w, const std::set<unsigned>& universe)
{
    std::vector<unsigned> shared{w.problem.target.shared, w.problem.i_shared, w.start.shared};
    for (const witness_step_t& s : w.steps)
        shared.push_back(s.state.shared);
    for (const global_state_t& b : w.basis)
        shared.push_back(b.shared);
    for (const witness_ruled_t& r : w.ruled)
        for (const global_state_t& s : r.states)
            shared.push_back(s.shared);
    for (const omega_state_t& g : w.invariant)
        shared.push_back(g.state.shared);
    shared.insert(shared.end(), w.transit.begin(), w.transit.end());
    for (const unsigned s : shared)
        if (s >= sys.S)
            throw std::runtime_error("the witness names shared state " + num(s) + ", outside the system");
    if (!universe.empty() && *universe.rbegin() >= sys.L)
        throw std::runtime_error("the witness names local " + num(*universe.rbegin()) + ", outside the system");
}

void check_stage_range(const tts_system_t& sys, const std::vector<witness_relax_stage_t>& stages)
{
    const auto in = [&sys](const witness_place_t& p) { return p.local ? p.index < sys.L : p.index < sys.S; };
    for (const witness_relax_stage_t& st : stages) {
        for (const witness_place_t& p : st.unmarked)
            if (!in(p))
                throw std::runtime_error("a relaxation stage names a place outside the system");
        for (const auto& [p, weight] : st.weights)
            if (!in(p))
                throw std::runtime_error("a relaxation stage names a place outside the system");
    }
}

// The run: the witness's states pinned, the steps between them.
void write_run(smt_writer& out, const tts_system_t& sys, const witness_t& w, const std::set<unsigned>& universe)
{
    out.begin("the run of " + num(w.steps.size()) + " step(s) from " + num(w.threads) +
                  " thread(s) covers the target " + state_text(w.problem.target),
              true);
    const auto at = [](std::size_t i) { return [i](unsigned l) { return "r" + num(i) + "_" + num(l); }; };
    std::vector<const global_state_t*> states{&w.start};
    for (const witness_step_t& s : w.steps)
        states.push_back(&s.state);
    for (std::size_t i = 0; i < states.size(); ++i) {
        const counts_t c = counts_of(states[i]->locals);
        for (const unsigned l : universe) {
            out.declare(at(i)(l));
            out.assert_that(smt_op("=", at(i)(l), num(c.count(l) ? c.at(l) : 0)));
        }
    }
    out.assert_that(smt_op("=", num(w.start.shared), num(w.problem.i_shared)));
    out.assert_that(initial(w.problem, universe, at(0)));
    std::unordered_map<unsigned, const tts_transition_t*> by_line;
    for (const tts_transition_t& t : sys.transitions)
        by_line[t.line] = &t;
    for (std::size_t i = 0; i < w.steps.size(); ++i) {
        const witness_step_t& step = w.steps[i];
        const auto found = by_line.find(step.line);
        if (found == by_line.end() || transition_text(*found->second) != step.transition) {
            out.comment("step " + num(i + 1) + ": line " + num(step.line) + " does not hold " + step.transition);
            out.assert_that("false");
            continue;
        }
        const tts_transition_t& t = *found->second;
        out.comment("step " + num(i + 1) + ": " + transition_name(t));
        out.assert_that(smt_op("=", num(states[i]->shared), num(t.s1)));
        out.assert_that(smt_op("=", num(states[i + 1]->shared), num(t.s2)));
        out.assert_that(enabled(t, at(i)));
        for (const unsigned l : universe)
            out.assert_that(smt_op("=", at(i + 1)(l), after(t, l, at(i))));
    }
    const global_state_t& target = w.problem.target;
    out.assert_that(smt_op("=", num(states.back()->shared), num(target.shared)));
    for (const auto& [l, k] : counts_of(target.locals))
        out.assert_that(smt_op(">=", at(states.size() - 1)(l), num(k)));
    out.end();
}

// The basis with the minimal states reached through transit shared states
// (those above no basis or ruled state), as the checker follows them.
std::vector<global_state_t> expanded_basis(const tts_system_t& sys, const witness_t& w)
{
    std::unordered_map<unsigned, std::vector<const global_state_t*>> kept; // by shared state
    std::vector<global_state_t> out = w.basis;
    std::deque<global_state_t> added; // stable storage for what `kept` points to
    const auto covered = [&kept](const global_state_t& c) {
        const auto it = kept.find(c.shared);
        if (it == kept.end())
            return false;
        for (const global_state_t* s : it->second)
            if (locals_within(s->locals, c.locals))
                return true;
        return false;
    };
    for (const global_state_t& b : w.basis)
        kept[b.shared].push_back(&b);
    for (const witness_ruled_t& r : w.ruled)
        for (const global_state_t& s : r.states)
            kept[s.shared].push_back(&s);
    std::vector<char> transit(sys.S, 0);
    for (const unsigned s : w.transit)
        transit[s] = 1;
    std::unordered_map<unsigned, std::vector<const tts_transition_t*>> into;
    for (const tts_transition_t& t : sys.transitions)
        into[t.s2].push_back(&t);
    std::vector<std::pair<global_state_t, std::size_t>> work;
    for (const global_state_t& b : w.basis)
        work.emplace_back(b, 0);
    std::vector<global_state_t> preds;
    while (!work.empty()) {
        const auto [x, depth] = std::move(work.back());
        work.pop_back();
        for (const tts_transition_t* t : into[x.shared]) {
            minimal_predecessors(*t, x, preds);
            for (const global_state_t& c : preds) {
                // A chain longer than the transit states is refused: left
                // out, it shows as a predecessor outside the closure.
                if (covered(c) || !transit[c.shared] || depth + 1 > w.transit.size())
                    continue;
                added.push_back(c);
                kept[c.shared].push_back(&added.back());
                out.push_back(c);
                work.emplace_back(c, depth + 1);
            }
        }
    }
    return out;
}

// The places of the stages up to one, and its weights, for the stage
// obligations.
struct stage_view_t {
    std::set<unsigned> empty_shared, empty_local; // unmarked so far, this stage's included
    std::set<unsigned> new_shared, new_local;      // unmarked by this stage
    std::map<unsigned, std::int64_t> y_shared, y_local;
    bool weights = false;
};

std::vector<stage_view_t> stage_views(const std::vector<witness_relax_stage_t>& stages)
{
    std::vector<stage_view_t> out;
    stage_view_t v;
    for (const witness_relax_stage_t& st : stages) {
        v.new_shared.clear();
        v.new_local.clear();
        v.y_shared.clear();
        v.y_local.clear();
        v.weights = st.invariant;
        for (const witness_place_t& p : st.unmarked) {
            (p.local ? v.empty_local : v.empty_shared).insert(p.index);
            (p.local ? v.new_local : v.new_shared).insert(p.index);
        }
        for (const auto& [p, weight] : st.weights)
            (p.local ? v.y_local : v.y_shared)[p.index] = weight;
        out.push_back(v);
    }
    return out;
}

std::int64_t weight_of(const std::map<unsigned, std::int64_t>& y, unsigned x)
{
    const auto it = y.find(x);
    return it == y.end() ? 0 : it->second;
}

// The change of a weights stage's sum when t fires in a state with counts c.
std::string change(const stage_view_t& v, const tts_transition_t& t, const terms_t& c)
{
    std::vector<std::string> terms;
    const __int128 shared = static_cast<__int128>(weight_of(v.y_shared, t.s2)) - weight_of(v.y_shared, t.s1);
    if (shared != 0)
        terms.push_back(smt_int(shared));
    for (const unsigned l : std::set<unsigned>{t.l1, t.l2})
        if (const std::int64_t y = weight_of(v.y_local, l); y != 0)
            terms.push_back(smt_scaled(y, smt_op("-", after(t, l, c), c(l))));
    return smt_sum(terms);
}

bool weighs(const stage_view_t& v, const tts_transition_t& t)
{
    return v.y_shared.count(t.s1) || v.y_shared.count(t.s2) || v.y_local.count(t.l1) || v.y_local.count(t.l2);
}

// The weighted sum of a state: the shared state fixed, counts c.
std::string sum_of(const stage_view_t& v, unsigned shared, const terms_t& c)
{
    std::vector<std::string> terms{smt_int(weight_of(v.y_shared, shared))};
    for (const auto& [l, y] : v.y_local)
        terms.push_back(smt_scaled(y, c(l)));
    return smt_sum(terms);
}

// The steps that stage k allows from a state at t.s1 with counts n: the
// places unmarked before it (and by it, for an unmarked stage) empty, the
// sums of the earlier weights stages unchanged.
std::vector<std::string> allowed_step(const std::vector<stage_view_t>& views, std::size_t k,
                                      const tts_transition_t& t)
{
    static const std::set<unsigned> none;
    const stage_view_t& here = views[k];
    const std::set<unsigned>& empty = here.weights ? (k == 0 ? none : views[k - 1].empty_local) : here.empty_local;
    std::vector<std::string> f{enabled(t, n_var)};
    for (const unsigned l : std::set<unsigned>{t.l1, t.l2})
        if (empty.count(l))
            f.push_back(smt_op("=", n_var(l), "0"));
    for (std::size_t j = 0; j < k; ++j)
        if (views[j].weights && weighs(views[j], t))
            f.push_back(smt_op("=", change(views[j], t, n_var), "0"));
    return f;
}

// The per-target obligations of the stages: each target's stage.
// The stage that rules x out, by the obligations' own evaluation (the
// solver confirms or refutes it); views.size() when none does.
std::size_t ruling_stage(const witness_problem_t& p, const std::vector<stage_view_t>& views,
                         const global_state_t& x)
{
    for (std::size_t k = 0; k < views.size(); ++k) {
        const stage_view_t& v = views[k];
        if (!v.weights) {
            bool needs = v.empty_shared.count(x.shared) != 0;
            for (const thread_count_t& e : x.locals)
                needs = needs || v.empty_local.count(e.local);
            if (needs)
                return k;
            continue;
        }
        __int128 at_x = weight_of(v.y_shared, x.shared), at_initial = weight_of(v.y_shared, p.i_shared);
        for (const thread_count_t& e : x.locals)
            at_x += weight_of(v.y_local, e.local) * static_cast<__int128>(e.count);
        if (p.single)
            at_initial += weight_of(v.y_local, p.i_local);
        else if (weight_of(v.y_local, p.i_local) != 0)
            continue; // the initial states weigh without bound
        if (at_x > at_initial)
            return k;
    }
    return views.size();
}

// One obligation over targets: some initial state (n) and some state d
// make one of `cases` hold. With a weights stage, wd is the weighted sum of
// d's locals and wn the initial state's sum.
void write_target_cases(smt_writer& out, const witness_problem_t& p, const std::set<unsigned>& universe,
                        const stage_view_t* weights, const std::vector<std::string>& cases, const std::string& name)
{
    const auto d_var = [](unsigned l) { return "d" + num(l); };
    out.begin(name);
    for (const unsigned l : universe) {
        out.declare(d_var(l));
        out.assert_that(smt_op(">=", d_var(l), "0"));
    }
    out.assert_that(initial(p, universe, n_var));
    if (weights) {
        stage_view_t locals_only = *weights;
        locals_only.y_shared.clear();
        out.declare("wd");
        out.declare("wn");
        out.assert_that(smt_op("=", "wd", sum_of(locals_only, 0, d_var)));
        out.assert_that(smt_op("=", "wn", sum_of(*weights, p.i_shared, n_var)));
    }
    out.assert_that(smt_or(cases));
    out.end();
}

void write_stage_targets(smt_writer& out, const witness_problem_t& p, const std::set<unsigned>& universe,
                         const std::vector<stage_view_t>& views, const std::vector<global_state_t>& targets,
                         const std::string& what)
{
    const std::size_t none = views.size();
    std::vector<std::size_t> ruled_at;
    for (const global_state_t& x : targets)
        ruled_at.push_back(ruling_stage(p, views, x));
    const auto d_var = [](unsigned l) { return "d" + num(l); };
    for (std::size_t k = 0; k <= views.size(); ++k) {
        std::vector<std::string> later, here; // the targets ruled out later, and here
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const global_state_t& x = targets[i];
            std::vector<std::string> above; // d covers x
            for (const auto& [l, m] : counts_of(x.locals))
                above.push_back(smt_op(">=", d_var(l), num(m)));
            if (k == views.size()) {
                if (ruled_at[i] == none)
                    here.push_back(smt_and(above));
                continue;
            }
            const stage_view_t& v = views[k];
            if (ruled_at[i] == k && !v.weights) {
                if (v.empty_shared.count(x.shared))
                    continue; // a state there is never reached
                for (const unsigned l : v.empty_local)
                    if (universe.count(l))
                        above.push_back(smt_op("=", d_var(l), "0"));
                here.push_back(smt_and(above));
            } else if (v.weights && ruled_at[i] >= k) {
                const std::string at_x = smt_op("+", smt_int(weight_of(v.y_shared, x.shared)), "wd");
                above.push_back(smt_op(ruled_at[i] == k ? "<=" : "<", at_x, "wn"));
                (ruled_at[i] == k ? here : later).push_back(smt_and(above));
            }
        }
        for (int pass = 0; pass < 2; ++pass) {
            const std::vector<std::string>& cases = pass == 0 ? later : here;
            if (cases.empty())
                continue;
            const std::string name =
                k == views.size()
                    ? num(cases.size()) + " " + what + " ruled out by no stage"
                : pass == 0 ? "stage " + num(k + 1) + " weighs " + num(cases.size()) + " " + what +
                                  " ruled out later at least as much as every initial state"
                            : "stage " + num(k + 1) + " rules out " + num(cases.size()) + " " + what;
            write_target_cases(out, p, universe, k < views.size() && views[k].weights ? &views[k] : nullptr, cases,
                               name);
        }
    }
}

// The obligations of stages that rule `targets` out.
void write_stages(smt_writer& out, const tts_system_t& sys, const witness_problem_t& p,
                  const std::set<unsigned>& universe, const std::vector<witness_relax_stage_t>& stages,
                  const std::vector<global_state_t>& targets, const std::string& what)
{
    const std::vector<stage_view_t> views = stage_views(stages);
    for (std::size_t k = 0; k < views.size(); ++k) {
        const stage_view_t& v = views[k];
        const std::string stage = "stage " + num(k + 1) + ": ";
        if (!v.weights && (v.new_shared.count(p.i_shared) || v.new_local.count(p.i_local))) {
            out.begin(stage + "no initial state marks a place it names unmarked");
            out.assert_that(initial(p, universe, n_var));
            out.assert_that(v.new_shared.count(p.i_shared) ? "true" : smt_op(">=", n_var(p.i_local), "1"));
            out.end();
        }
        static const std::set<unsigned> none;
        const std::set<unsigned>& unreached =
            v.weights ? (k == 0 ? none : views[k - 1].empty_shared) : v.empty_shared;
        for (const tts_transition_t& t : sys.transitions) {
            if (unreached.count(t.s1))
                continue; // no state at an unmarked shared state is reached
            std::string violation;
            if (v.weights && weighs(v, t)) {
                violation = smt_op(">", change(v, t, n_var), "0");
            } else if (!v.weights) {
                std::vector<std::string> marks;
                if (v.new_shared.count(t.s2))
                    marks.push_back("true");
                for (const unsigned l : std::set<unsigned>{t.l1, t.l2})
                    if (v.new_local.count(l))
                        marks.push_back(smt_op(">=", after(t, l, n_var), "1"));
                violation = smt_or(marks);
            }
            if (violation.empty() || violation == "false")
                continue; // the stage's places are not among those t reads or writes
            out.begin(stage + transition_name(t) + (v.weights ? " does not raise the weighted sum"
                                                               : " marks no place the stage names unmarked"));
            for (const std::string& f : allowed_step(views, k, t))
                out.assert_that(f);
            out.assert_that(violation);
            out.end();
        }
    }
    write_stage_targets(out, p, universe, views, targets, what);
}

void write_basis(smt_writer& out, const tts_system_t& sys, const witness_t& w, const std::set<unsigned>& universe)
{
    const witness_problem_t& p = w.problem;
    const std::vector<global_state_t> basis = expanded_basis(sys, w);
    std::vector<const global_state_t*> b, all;
    for (const global_state_t& s : basis)
        b.push_back(&s);
    all = b;
    for (const witness_ruled_t& r : w.ruled)
        for (const global_state_t& s : r.states)
            all.push_back(&s);
    out.comment("the basis: " + num(w.basis.size()) + " state(s), and " + num(basis.size() - w.basis.size()) +
                " reached through transit shared states");
    closure_funs in_basis, in_all;
    in_basis.define_up(out, "basis", b);
    in_all.define_up(out, "covered", all);
    for (std::size_t g = 0; g < w.ruled.size(); ++g)
        write_stages(out, sys, p, universe, w.ruled[g].stages, w.ruled[g].states,
                     "state(s) of ruled group " + num(g + 1));
    // The closure is upward closed, so it holds every state above the
    // target when it holds the target: the obligation is on its counts.
    const counts_t target = counts_of(p.target.locals);
    out.begin("the target " + state_text(p.target) + " lies above a basis or ruled state");
    out.assert_that(smt_not(in_all.holds(p.target.shared, [&target](unsigned l) {
        return num(target.count(l) ? target.at(l) : 0);
    })));
    out.end();
    if (in_basis.any_at(p.i_shared)) {
        out.begin("no initial state lies above a basis state");
        out.assert_that(initial(p, universe, n_var));
        out.assert_that(in_basis.holds(p.i_shared, n_var));
        out.end();
    }
    for (const tts_transition_t& t : sys.transitions) {
        if (!in_basis.any_at(t.s2))
            continue; // it leads to no basis state
        out.begin("closed under " + transition_name(t));
        out.assert_that(enabled(t, n_var));
        out.assert_that(in_basis.holds(t.s2, after_terms(t, n_var)));
        out.assert_that(smt_not(in_all.holds(t.s1, n_var)));
        out.end();
    }
}

void write_invariant(smt_writer& out, const tts_system_t& sys, const witness_t& w,
                     const std::set<unsigned>& universe)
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
    for (const tts_transition_t& t : sys.transitions) {
        if (!inv.any_at(t.s1))
            continue; // no state of the invariant enables it
        out.begin("closed under " + transition_name(t));
        out.assert_that(inv.holds(t.s1, n_var));
        out.assert_that(enabled(t, n_var));
        out.assert_that(smt_not(inv.holds(t.s2, after_terms(t, n_var))));
        out.end();
    }
}


smt_counts_t write_all(std::ostream& os, const tts_system_t& sys, const witness_t& w)
{
    const std::set<unsigned> universe = universe_of(sys, w);
    check_range(sys, w, universe);
    check_stage_range(sys, w.relaxation);
    for (const witness_ruled_t& r : w.ruled)
        check_stage_range(sys, r.stages);
    const char* kind = w.verdict == witness_verdict_t::unsafe ? "a run"
                       : w.has_relaxation                     ? "a relaxation certificate"
                       : w.has_invariant                      ? "an invariant"
                                                              : "a basis certificate";
    smt_writer out(os, {std::string("kestrel-check --smtlib: the obligations of ") + kind + " for the target " +
                            state_text(w.problem.target) + " from shared state " + num(w.problem.i_shared) +
                            (w.problem.single ? ", one thread" : ", any number of threads") + " in local " +
                            num(w.problem.i_local),
                        "n<l> is the number of threads in local l of the state an obligation is about; every "
                        "obligation is one check-sat",
                        "between push and pop, and holds when the solver gives the answer its echo and "
                        "(set-info :status) name."});
    for (const unsigned l : universe) {
        out.declare(n_var(l));
        out.command("(assert (>= " + n_var(l) + " 0))");
    }
    if (w.verdict == witness_verdict_t::unsafe)
        write_run(out, sys, w, universe);
    else if (w.has_relaxation)
        write_stages(out, sys, w.problem, universe, w.relaxation, {w.problem.target}, "target(s)");
    else if (w.has_invariant)
        write_invariant(out, sys, w, universe);
    else
        write_basis(out, sys, w, universe);
    return out.counts();
}

} // namespace tts_terms

smt_counts_t write_tts_obligations(std::ostream& os, const tts_system_t& sys, const witness_t& w)
{
    return tts_terms::write_all(os, sys, w);
}

#include "smtlib/tts_stage_obligations.h"

#include "smtlib/tts_terms.h"

#include <cstdint>
#include <map>

namespace tts_terms {
namespace {

// The places of the stages up to one, and its weights.
struct stage_view_t {
    std::set<unsigned> empty_shared, empty_local; // unmarked so far, this stage's included
    std::set<unsigned> new_shared, new_local;     // unmarked by this stage
    std::map<unsigned, std::int64_t> y_shared, y_local;
    std::string weighed_twice; // a place this stage weighs twice, if any
    bool weights = false;
};

std::string place_name(const witness_place_t& p)
{
    return (p.local ? "l" : "s") + num(p.index);
}

std::vector<stage_view_t> stage_views(const std::vector<witness_relax_stage_t>& stages)
{
    std::vector<stage_view_t> out;
    stage_view_t v;
    for (const witness_relax_stage_t& st : stages) {
        v.new_shared.clear();
        v.new_local.clear();
        v.y_shared.clear();
        v.y_local.clear();
        v.weighed_twice.clear();
        v.weights = st.invariant;
        for (const witness_place_t& p : st.unmarked) {
            (p.local ? v.empty_local : v.empty_shared).insert(p.index);
            (p.local ? v.new_local : v.new_shared).insert(p.index);
        }
        for (const auto& [p, weight] : st.weights)
            if (!(p.local ? v.y_local : v.y_shared).emplace(p.index, weight).second && v.weighed_twice.empty())
                v.weighed_twice = place_name(p);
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

// The weighted sum of a state at `shared` with counts c.
std::string sum_of(const stage_view_t& v, unsigned shared, const terms_t& c)
{
    std::vector<std::string> terms{smt_int(weight_of(v.y_shared, shared))};
    for (const auto& [l, y] : v.y_local)
        terms.push_back(smt_scaled(y, c(l)));
    return smt_sum(terms);
}

// The weighted sum of the state x itself, a number.
__int128 weight_of_state(const stage_view_t& v, const global_state_t& x)
{
    __int128 at = weight_of(v.y_shared, x.shared);
    for (const thread_count_t& e : x.locals)
        at += weight_of(v.y_local, e.local) * static_cast<__int128>(e.count);
    return at;
}

// The steps that stage k allows from a state at t.s1 with counts n: the
// places unmarked before it (and by it, for an unmarked stage) empty, the
// sums of the earlier weights stages unchanged.
std::vector<std::string> allowed_step(const std::vector<stage_view_t>& views, std::size_t k, const tts_transition_t& t)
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

// What no allowed step of t may do at stage k; "" or "false" when t
// touches none of the stage's places.
std::string violation(const stage_view_t& v, const tts_transition_t& t)
{
    if (v.weights)
        return weighs(v, t) ? smt_op(">", change(v, t, n_var), "0") : "";
    std::vector<std::string> marks;
    if (v.new_shared.count(t.s2))
        marks.push_back("true");
    for (const unsigned l : std::set<unsigned>{t.l1, t.l2})
        if (v.new_local.count(l))
            marks.push_back(smt_op(">=", after(t, l, n_var), "1"));
    return smt_or(marks);
}

// The obligations of stage k about the initial states.
void write_stage_initial(smt_writer& out, const witness_problem_t& p, const std::set<unsigned>& universe,
                         const stage_view_t& v, const std::string& stage)
{
    if (!v.weighed_twice.empty()) {
        out.begin(stage + "weighs each place once (it weighs " + v.weighed_twice + " twice)");
        out.assert_that("true");
        out.end();
    }
    if (!v.weights && (v.new_shared.count(p.i_shared) || v.new_local.count(p.i_local))) {
        out.begin(stage + "no initial state marks a place it names unmarked");
        out.assert_that(initial(p, universe, n_var));
        out.assert_that(v.new_shared.count(p.i_shared) ? "true" : smt_op(">=", n_var(p.i_local), "1"));
        out.end();
    }
    if (v.weights) {
        const auto e_var = [](unsigned l) { return "e" + num(l); };
        out.begin(stage + "weighs every initial state alike");
        for (const unsigned l : universe) {
            out.declare(e_var(l));
            out.assert_that(smt_op(">=", e_var(l), "0"));
        }
        out.assert_that(initial(p, universe, n_var));
        out.assert_that(initial(p, universe, e_var));
        out.assert_that(smt_not(smt_op("=", sum_of(v, p.i_shared, n_var), sum_of(v, p.i_shared, e_var))));
        out.end();
    }
}

// Per target, what stage k asks of its weight against the initial states':
// the last stage more, an earlier one as much (strict) or at least as much.
void write_stage_targets(smt_writer& out, const witness_problem_t& p, const std::set<unsigned>& universe,
                         const std::vector<stage_view_t>& views, std::size_t k,
                         const std::vector<global_state_t>& targets, bool strict, const std::string& what)
{
    const stage_view_t& v = views[k];
    const bool last = k + 1 == views.size();
    const char* breaks = last ? "<=" : strict ? "distinct" : "<"; // the target's weight against wn
    std::vector<std::string> cases;
    for (const global_state_t& x : targets)
        cases.push_back(smt_op(breaks, smt_int(weight_of_state(v, x)), "wn"));
    out.begin("stage " + num(k + 1) + " weighs the " + num(targets.size()) + " " + what + " " +
              (last     ? "above"
               : strict ? "exactly as much as"
                        : "at least as much as") +
              " the initial states");
    out.comment("wn: the weighted sum of an initial state; each number the weighted sum of one of the " + what);
    out.declare("wn");
    out.assert_that(initial(p, universe, n_var));
    out.assert_that(smt_op("=", "wn", sum_of(v, p.i_shared, n_var)));
    out.assert_that(smt_or(cases));
    out.end();
}

} // namespace
} // namespace tts_terms

void write_tts_stages(smt_writer& out, const tts_system_t& sys, const witness_problem_t& p,
                      const std::set<unsigned>& universe, const std::vector<witness_relax_stage_t>& stages,
                      const std::vector<global_state_t>& targets, bool strict, const std::string& what)
{
    using namespace tts_terms;
    const std::vector<stage_view_t> views = stage_views(stages);
    static const std::set<unsigned> none;
    for (std::size_t k = 0; k < views.size(); ++k) {
        const stage_view_t& v = views[k];
        const std::string stage = "stage " + num(k + 1) + ": ";
        write_stage_initial(out, p, universe, v, stage);
        // No state at an unmarked shared state is reached.
        const std::set<unsigned>& unreached = v.weights ? (k == 0 ? none : views[k - 1].empty_shared) : v.empty_shared;
        std::vector<smt_member_t> steps;
        for (const tts_transition_t& t : sys.transitions) {
            const std::string broken = violation(v, t);
            if (unreached.count(t.s1) || broken.empty() || broken == "false")
                continue;
            steps.push_back({transition_name(t), allowed_step(views, k, t)});
            steps.back().formulas.push_back(broken);
        }
        out.members(stage + (v.weights ? "no allowed transition raises the weighted sum: "
                                       : "no allowed transition marks a place the stage names unmarked: "),
                    steps);
        if (v.weights)
            write_stage_targets(out, p, universe, views, k, targets, strict, what);
    }
    if (views.empty() || !views.back().weights) {
        out.begin("the last stage weighs the " + what + " above the initial states (" +
                  (views.empty() ? "there is no stage" : "the last stage is an unmarked one") + ")");
        out.assert_that("true");
        out.end();
    }
}

/*
 * Writes the solver checks for a ruled group: a staged argument that no run reaches a marking
 * above one of the targets. The stages become views that carry the unmarked places forward, and
 * the rules become terms over m<p>. Each stage gets its checks on initial markings and on rule
 * steps, where a step may assume what earlier stages established, so stage order matters. The
 * targets come last, each assigned by plain arithmetic to the first stage that excludes it, and
 * the solver has to confirm that assignment.
 */
#include "smtlib/net_stage_obligations.h"

#include "smtlib/net_terms.h"

#include <map>
#include <set>

namespace net_terms {
namespace {

// The stages of a ruled group, over place indices, as the obligations read them.
struct stage_view_t {
    bool weights = false;
    std::set<unsigned> empty; // unmarked so far, this stage's included
    std::set<unsigned> fresh; // unmarked by this stage
    std::map<unsigned, std::uint64_t> y;
};

std::vector<stage_view_t> stage_views(const std::vector<net_stage_t>& stages)
{
    std::vector<stage_view_t> out;
    // One view is reused for the whole loop so that its empty set keeps growing, while fresh and y
    // start over at each stage. Stages naming {0} and then {2} give the empty sets {0} and {0, 2}.
    stage_view_t v;
    for (const net_stage_t& st : stages) {
        v.weights = st.weights;
        v.fresh.clear();
        v.y.clear();
        for (const unsigned p : st.unmarked) {
            v.empty.insert(p);
            v.fresh.insert(p);
        }
        for (std::size_t p = 0; p < st.y.size(); ++p)
            if (st.y[p] != 0)
                v.y[static_cast<unsigned>(p)] = st.y[p];
        out.push_back(v);
    }
    return out;
}

// The change of the weighted sum when the rule fires ("" when it touches no
// weighed place: no change).
std::string change(const stage_view_t& v, const rule_terms_t& r, const terms_t& m)
{
    std::vector<std::string> terms;
    for (const auto& [p, next] : r.next)
        if (const auto it = v.y.find(p); it != v.y.end())
            terms.push_back(smt_scaled(it->second, smt_op("-", next, m(p))));
    return terms.empty() ? "" : smt_sum(terms);
}

std::string sum_of(const stage_view_t& v, const terms_t& m)
{
    std::vector<std::string> terms;
    for (const auto& [p, y] : v.y)
        terms.push_back(smt_scaled(y, m(p)));
    return smt_sum(terms);
}

// The stage that rules x out, by the obligations' own evaluation (the
// solver confirms or refutes it); views.size() when none does.
std::size_t ruling_stage(const petri_net_t& net, const std::vector<stage_view_t>& views, const marking_t& x)
{
    const exact_init_t init = exact_init(net);
    for (std::size_t k = 0; k < views.size(); ++k) {
        const stage_view_t& v = views[k];
        if (!v.weights) {
            for (const unsigned p : v.empty)
                if (x[p] != 0)
                    return k;
            continue;
        }
        // The sums use 128 bits because a 64-bit weight times a count can exceed 64 bits. With
        // weights 2 and 1 on places 0 and 1 and an exact start of (1, 0), the initial sum is 2, so
        // x = (1, 1) weighs 3 and is ruled out here, while x = (0, 2) weighs 2 and is not.
        __int128 at_x = 0, at_initial = 0;
        bool bounded = true;
        for (const auto& [p, y] : v.y) {
            at_x += static_cast<__int128>(y) * x[p];
            at_initial += static_cast<__int128>(y) * init.count[p];
            // A weighed place whose initial count is not exact leaves the initial sum without an
            // upper bound, so exceeding at_initial would prove nothing.
            bounded = bounded && init.exact[p];
        }
        if (bounded && at_x > at_initial)
            return k;
    }
    return views.size();
}

// One obligation over targets: some initial marking (m) and some marking d
// make one of `cases` hold. With a weights stage, wd and wm are the
// weighted sums of d and of the initial marking.
void write_target_cases(smt_writer& out, const petri_net_t& net, const stage_view_t* weights,
                        const std::vector<std::string>& cases, const std::string& name)
{
    const auto d_var = [](unsigned p) { return "d" + num(p); };
    out.begin(name);
    for (unsigned p = 0; p < net.places.size(); ++p) {
        out.declare(d_var(p));
        out.assert_that(smt_op(">=", d_var(p), "0"));
    }
    out.assert_that(initial(net, m_var));
    if (weights) {
        // Both sums are named once, so that each case compares wd with wm instead of repeating two
        // long terms.
        out.declare("wd");
        out.declare("wm");
        out.assert_that(smt_op("=", "wd", sum_of(*weights, d_var)));
        out.assert_that(smt_op("=", "wm", sum_of(*weights, m_var)));
    }
    out.assert_that(smt_or(cases));
    out.end();
}

std::string target_case_name(std::size_t k, std::size_t stages, int pass, std::size_t cases, const std::string& what)
{
    if (k == stages)
        return num(cases) + " " + what + " ruled out by no stage";
    if (pass == 0)
        return "stage " + num(k + 1) + " weighs " + num(cases) + " " + what +
               " ruled out later at least as much as every initial marking";
    return "stage " + num(k + 1) + " rules out " + num(cases) + " " + what;
}

void write_stage_targets(smt_writer& out, const petri_net_t& net, const std::vector<stage_view_t>& views,
                         const std::vector<marking_t>& targets, const std::string& what)
{
    std::vector<std::size_t> ruled_at;
    for (const marking_t& x : targets)
        ruled_at.push_back(ruling_stage(net, views, x));
    const auto d_var = [](unsigned p) { return "d" + num(p); };
    // The extra round at k == views.size() takes the targets no stage excludes. Their only
    // condition is that d covers the target, which d = target meets, so as long as an initial
    // marking exists the solver answers sat and the obligation does not hold.
    for (std::size_t k = 0; k <= views.size(); ++k) {
        out.poll();
        std::vector<std::string> later, here;
        for (std::size_t i = 0; i < targets.size(); ++i) {
            std::vector<std::string> above{covers(targets[i], d_var)};
            if (k == views.size()) {
                if (ruled_at[i] == k)
                    here.push_back(above[0]);
                continue;
            }
            const stage_view_t& v = views[k];
            if (!v.weights && ruled_at[i] == k) {
                for (const unsigned p : v.empty)
                    above.push_back(smt_op("=", d_var(p), "0"));
                here.push_back(smt_and(above));
            } else if (v.weights && ruled_at[i] >= k) {
                // The case states the opposite of what is wanted, since unsat is success. A target
                // ruled out here must weigh strictly more than the start, so wd <= wm has to be
                // impossible; one left for later must weigh at least as much, so only wd < wm has
                // to be.
                above.push_back(smt_op(ruled_at[i] == k ? "<=" : "<", "wd", "wm"));
                (ruled_at[i] == k ? here : later).push_back(smt_and(above));
            }
        }
        for (int pass = 0; pass < 2; ++pass) {
            const std::vector<std::string>& cases = pass == 0 ? later : here;
            if (!cases.empty())
                write_target_cases(out, net, k < views.size() && views[k].weights ? &views[k] : nullptr, cases,
                                   target_case_name(k, views.size(), pass, cases.size(), what));
        }
    }
}

// The obligations of stage k about the initial markings.
void write_stage_initial(smt_writer& out, const petri_net_t& net, const stage_view_t& v, const std::string& stage)
{
    // Only fresh places are tested; those of an earlier unmarked stage were tested there.
    if (!v.weights && !v.fresh.empty()) {
        std::vector<std::string> marks;
        for (const unsigned p : v.fresh)
            marks.push_back(smt_op(">=", m_var(p), "1"));
        out.begin(stage + "no initial marking marks a place it names unmarked");
        out.assert_that(initial(net, m_var));
        out.assert_that(smt_or(marks));
        out.end();
    }
    if (v.weights) {
        // The m and e variables are two independent initial markings, and the check looks for a
        // pair with different sums. A place that starts with at least 1 token and has weight 2
        // allows the sums 2 and 4, so a stage that weighs it does not pass.
        const auto e_var = [](unsigned p) { return "e" + num(p); };
        out.begin(stage + "weighs every initial marking alike");
        for (unsigned p = 0; p < net.places.size(); ++p) {
            out.declare(e_var(p));
            out.assert_that(smt_op(">=", e_var(p), "0"));
        }
        out.assert_that(initial(net, m_var));
        out.assert_that(initial(net, e_var));
        out.assert_that(smt_not(smt_op("=", sum_of(v, m_var), sum_of(v, e_var))));
        out.end();
    }
}

// What no allowed step of the rule may do at a stage; "" when the rule
// touches none of the stage's places.
std::string violation(const stage_view_t& v, const rule_terms_t& rt)
{
    if (v.weights) {
        const std::string c = change(v, rt, m_var);
        return c.empty() ? "" : smt_op(">", c, "0");
    }
    std::vector<std::string> marks;
    for (const auto& [p, next] : rt.next)
        if (v.fresh.count(p))
            marks.push_back(smt_op(">=", next, "1"));
    return marks.empty() ? "" : smt_or(marks);
}

} // namespace
} // namespace net_terms

void write_net_stages(smt_writer& out, const petri_net_t& net, const std::vector<net_stage_t>& stages,
                      const std::vector<marking_t>& targets, const std::string& what)
{
    using namespace net_terms;
    const std::vector<stage_view_t> views = stage_views(stages);
    std::vector<rule_terms_t> rules;
    for (const petri_transition_t& r : net.transitions)
        rules.push_back(rule_terms(r, m_var));
    static const std::set<unsigned> none;
    for (std::size_t k = 0; k < views.size(); ++k) {
        const stage_view_t& v = views[k];
        const std::string stage = "stage " + num(k + 1) + ": ";
        write_stage_initial(out, net, v, stage);
        // What a step may assume empty beforehand. An unmarked stage includes its own places, as
        // an induction over steps: they start empty, and a step from a marking where they are
        // empty must not fill them. A weights stage relies only on the stages before it.
        const std::set<unsigned>& empty = v.weights ? (k == 0 ? none : views[k - 1].empty) : v.empty;
        std::vector<smt_member_t> steps;
        for (std::size_t r = 0; r < rules.size(); ++r) {
            const rule_terms_t& rt = rules[r];
            const std::string broken = violation(v, rt);
            if (broken.empty())
                continue; // the rule touches no place of the stage
            smt_member_t step{rule_name(net.transitions[r]), rt.fires};
            // Only places the rule touches need the assumption, since no others occur in the
            // step's formulas. Guarded places are in next too, so a rule that requires a token on
            // an empty place becomes contradictory and cannot break the stage.
            for (const auto& [p, next] : rt.next)
                if (empty.count(p))
                    step.formulas.push_back(smt_op("=", m_var(p), "0"));
            // Earlier weighted sums may be held constant: such a sum starts at one value, never
            // rises, and must end at least that high to reach a target still open, so a step that
            // lowers it cannot lie on such a run.
            for (std::size_t j = 0; j < k; ++j)
                if (const std::string c = views[j].weights ? change(views[j], rt, m_var) : ""; !c.empty())
                    step.formulas.push_back(smt_op("=", c, "0"));
            step.formulas.push_back(broken);
            steps.push_back(std::move(step));
        }
        out.members(stage + (v.weights ? "no allowed rule raises the weighted sum: "
                                       : "no allowed rule marks a place the stage names unmarked: "),
                    steps);
    }
    write_stage_targets(out, net, views, targets, what);
}

/*
 * Writes SMT-LIB obligations by which a solver can confirm a result about a net. Markings are
 * passed around as functions from place to term, so the same translation of rules, initial
 * markings and coverage serves the variables m<p>, the numbered markings of a run and plain
 * counts. A run becomes one obligation that asserts its steps as they are. A certificate becomes
 * many, each asserting a violation of one claim: first the stages of the ruled groups, then the
 * target cones, then the initial markings and the closure of the basis under the rules.
 */
#include "smtlib/net_obligations.h"

#include "netcert/net_certificate_check.h"

#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <unordered_map>

namespace net_terms {

typedef std::function<std::string(unsigned)> terms_t; // a marking's tokens per place, as a term

std::string num(std::uint64_t v) { return std::to_string(v); }
std::string m_var(unsigned p) { return "m" + num(p); }

// A rule on a marking given as terms.
struct rule_terms_t {
    std::vector<std::string> fires;       // its guards and the tokens its decrements need
    std::map<unsigned, std::string> next; // the tokens after it, for every place it touches
};

// The rule transcribed as it fires: constants added first (a decrement
// needs its tokens), then every origin's tokens moved to its update's place.
rule_terms_t rule_terms(const spec_rule_t& r, const terms_t& m)
{
    rule_terms_t out;
    for (const spec_atom_t& g : r.guards)
        out.fires.push_back(smt_op(">=", m(g.place), num(g.count)));
    std::map<unsigned, std::string> added;
    for (const spec_update_t& u : r.updates) {
        // A constant of -2 on place 0 adds the condition m0 >= 2, without which the count after
        // the rule would be negative.
        if (u.constant < 0)
            out.fires.push_back(smt_op(">=", m(u.place), smt_int(-u.constant)));
        added[u.place] = u.constant == 0 ? m(u.place) : smt_op("+", m(u.place), smt_int(u.constant));
    }
    // The tokens of a place once the constants are added and before any are moved; a place without
    // an update of its own has its old count.
    const auto added_of = [&](unsigned p) { return added.count(p) ? added.at(p) : m(p); };
    // Every place that takes part in a move gets its starting term first, because the moves below
    // rewrite these terms in place.
    for (const spec_update_t& u : r.updates)
        for (const unsigned y : u.sources) {
            out.next.try_emplace(y, added_of(y));
            out.next.try_emplace(u.place, added_of(u.place));
        }
    for (const auto& [p, term] : added)
        out.next.try_emplace(p, term);
    // The amount moved is taken from `added_of`, not from the term being rewritten, so the order
    // of the updates does not matter. If place 0 takes from 1 and place 1 takes from 0, the terms
    // become m0 + m1 - m0 and m1 - m1 + m0, which is a swap.
    for (const spec_update_t& u : r.updates)
        for (const unsigned y : u.sources) {
            out.next[y] = smt_op("-", out.next[y], added_of(y));
            out.next[u.place] = smt_op("+", out.next[u.place], added_of(y));
        }
    // Places that are tested but not changed are entered with their old count. `write_stages`
    // walks this map to assume places empty, so a rule guarded by m1 >= 1 is seen to be unable to
    // fire once place 1 is known to be unmarked.
    for (const spec_atom_t& g : r.guards)
        out.next.try_emplace(g.place, m(g.place));
    return out;
}

terms_t next_terms(const rule_terms_t& r, const terms_t& m)
{
    // The rule terms are held by reference and must outlive the returned function. The marking is
    // copied, since callers pass temporaries made from `m_var` or from a lambda.
    return [&r, m](unsigned p) {
        const auto it = r.next.find(p);
        return it == r.next.end() ? m(p) : it->second;
    };
}

std::string rule_name(const spec_rule_t& r) { return "the rule at line " + num(r.line); }

// Some initial marking: init's exact and least values, any number elsewhere.
std::string initial(const spec_net_t& net, const terms_t& m)
{
    std::vector<std::string> f;
    for (const spec_init_t& i : net.init)
        f.push_back(smt_op(i.at_least ? ">=" : "=", m(i.place), num(i.count)));
    return smt_and(f);
}

std::string covers(const marking_t& x, const terms_t& m)
{
    // States that m has at least the tokens of x in every place. Places x leaves unmarked are
    // skipped, as counts are not negative: x = (2, 0, 1) gives m0 >= 2 and m2 >= 1.
    std::vector<std::string> f;
    for (std::size_t p = 0; p < x.size(); ++p)
        if (x[p] != 0)
            f.push_back(smt_op(">=", m(static_cast<unsigned>(p)), num(x[p])));
    return smt_and(f);
}

// The upward closure of markings as one define-fun over the places they mark.
class upward_fun
{
public:
    upward_fun(smt_writer& w, const std::string& name, const std::vector<const marking_t*>& markings)
        : name_(name)
    {
        std::set<unsigned> places;
        for (const marking_t* x : markings)
            for (std::size_t p = 0; p < x->size(); ++p)
                if ((*x)[p] != 0)
                    places.insert(static_cast<unsigned>(p));
        // The set yields the places in ascending order. `reads` needs that order for its binary
        // search, and `holds` passes its arguments in the same order as the parameters defined
        // here.
        params_.assign(places.begin(), places.end());
        std::vector<std::string> cases, names;
        const auto param = [](unsigned p) { return "x" + num(p); };
        for (const marking_t* x : markings)
            cases.push_back(covers(*x, param));
        for (const unsigned p : params_)
            names.push_back(param(p));
        // The definition is written on construction, so the object has to be built before the
        // first obligation that calls it and outside any push and pop. For the markings (2, 0, 1)
        // and (0, 0, 3) the parameters are x0 and x2, and the body is (x0 >= 2 and x2 >= 1) or x2
        // >= 3.
        w.command(smt_define(name_, names, smt_or(cases)));
    }

    std::string holds(const terms_t& m) const
    {
        std::vector<std::string> args;
        for (const unsigned p : params_)
            args.push_back(m(p));
        return smt_call(name_, args);
    }

    // Whether the rule touches a place the closure reads.
    bool reads(const spec_rule_t& r) const
    {
        const auto has = [this](unsigned p) { return std::binary_search(params_.begin(), params_.end(), p); };
        // Guards are left out: a test changes no count, and a rule that changes none of the counts
        // read here cannot lead into the closure from outside it.
        for (const spec_update_t& u : r.updates) {
            if (has(u.place))
                return true;
            for (const unsigned y : u.sources)
                if (has(y))
                    return true;
        }
        return false;
    }

private:
    std::string name_;
    std::vector<unsigned> params_;
};

smt_writer make_writer(std::ostream& os, const spec_net_t& net, const std::string& what)
{
    smt_writer out(os, {"kestrel-check --smtlib: the obligations of " + what + " for a .spec net of " +
                            num(net.places.size()) + " places and " + num(net.rules.size()) + " rules",
                        "m<p> is the number of tokens in place p (numbered from 0 in the order of vars) of the "
                        "marking an obligation is about;",
                        "every obligation is one check-sat between push and pop, and holds when the solver "
                        "gives the answer its echo and (set-info :status) name."});
    std::string names;
    for (std::size_t p = 0; p < net.places.size(); ++p)
        names += (p ? " " : "") + num(p) + "=" + net.places[p];
    out.comment("places: " + names);
    return out;
}

void declare_marking(smt_writer& out, const spec_net_t& net)
{
    // Declared once, outside any obligation, so that all obligations of a certificate share these
    // variables. It must run before the first term that names m<p> is written; a run declares
    // variables of its own instead.
    for (unsigned p = 0; p < net.places.size(); ++p) {
        out.declare(m_var(p));
        out.command("(assert (>= " + m_var(p) + " 0))");
    }
}

// The stages of a ruled group, over place indices, as the obligations read them.
struct stage_view_t {
    bool weights = false;
    std::set<unsigned> empty;     // unmarked so far, this stage's included
    std::set<unsigned> fresh;     // unmarked by this stage
    // The weights that are not zero, by place; a place missing here weighs nothing.
    std::map<unsigned, std::uint64_t> y;
};

std::vector<stage_view_t> stage_views(const std::vector<net_stage_t>& stages)
{
    std::vector<stage_view_t> out;
    // One view is carried through the loop, so `empty` grows from stage to stage while `fresh` and
    // `y` start anew. Stages that unmark place 1, set weights, then unmark place 2 give `empty` as
    // {1}, {1}, {1, 2} and `fresh` as {1}, {}, {2}.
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

// The change of the weighted sum when the rule fires (zero when it touches
// no weighed place, then "").
std::string change(const stage_view_t& v, const rule_terms_t& r, const terms_t& m)
{
    // Sums weight times (count after - count before) over the weighed places the rule touches.
    // With weight 2 on place 0 and 1 on place 1, a rule that moves one token from 0 to 1 changes
    // the sum by -2 + 1 = -1.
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
// solver confirms or refutes it); stages.size() when none does.
std::size_t ruling_stage(const spec_net_t& net, const std::vector<stage_view_t>& views, const marking_t& x)
{
    // Stays 0 for a place that init does not name or gives only a least value, since such a place
    // may start with any larger number of tokens.
    std::vector<char> exact(net.places.size(), 0);
    std::vector<std::uint64_t> count(net.places.size(), 0);
    for (const spec_init_t& i : net.init) {
        exact[i.place] = !i.at_least;
        count[i.place] = i.count;
    }
    for (std::size_t k = 0; k < views.size(); ++k) {
        const stage_view_t& v = views[k];
        if (!v.weights) {
            for (const unsigned p : v.empty)
                if (x[p] != 0)
                    return k;
            continue;
        }
        // Weights have 64 bits, so a product with a count, or the sum of such products, can need
        // more than that.
        __int128 at_x = 0, at_initial = 0;
        bool bounded = true;
        for (const auto& [p, y] : v.y) {
            at_x += static_cast<__int128>(y) * x[p];
            at_initial += static_cast<__int128>(y) * count[p];
            bounded = bounded && exact[p];
        }
        // The rules do not raise the sum, so a marking that weighs more than the start cannot be
        // reached. This needs a fixed count in every weighed place, or the initial sum has no
        // upper bound. With weights 1 and 1 and the start (1, 0), x = (1, 1) weighs 2 > 1 and is
        // ruled out, as is everything above it.
        if (bounded && at_x > at_initial)
            return k;
    }
    return views.size();
}

// One obligation over targets: some initial marking (m) and some marking d
// make one of `cases` hold. With a weights stage, wd and wm are the
// weighted sums of d and of the initial marking.
void write_target_cases(smt_writer& out, const spec_net_t& net, const stage_view_t* weights,
                        const std::vector<std::string>& cases, const std::string& name)
{
    const auto d_var = [](unsigned p) { return "d" + num(p); };
    out.begin(name);
    // These variables are declared after `begin`, inside the obligation, so the next one can
    // declare the same names again.
    for (unsigned p = 0; p < net.places.size(); ++p) {
        out.declare(d_var(p));
        out.assert_that(smt_op(">=", d_var(p), "0"));
    }
    out.assert_that(initial(net, m_var));
    if (weights) {
        out.declare("wd");
        out.declare("wm");
        out.assert_that(smt_op("=", "wd", sum_of(*weights, d_var)));
        out.assert_that(smt_op("=", "wm", sum_of(*weights, m_var)));
    }
    // Joined by "or", so one answer settles all the cases: if none can hold, the claim is shown
    // for every target among them.
    out.assert_that(smt_or(cases));
    out.end();
}

void write_stage_targets(smt_writer& out, const spec_net_t& net, const std::vector<stage_view_t>& views,
                         const std::vector<marking_t>& targets, const std::string& what)
{
    std::vector<std::size_t> ruled_at;
    for (const marking_t& x : targets)
        ruled_at.push_back(ruling_stage(net, views, x));
    const auto d_var = [](unsigned p) { return "d" + num(p); };
    // The extra round after the last stage collects the targets that no stage rules out. They get
    // an obligation of their own, which asserts no more than that d lies above one of them,
    // instead of being passed over in silence.
    for (std::size_t k = 0; k <= views.size(); ++k) {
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
                // The target marks one of these places, so the case contradicts itself: a target
                // with a token in place 1 gives d1 >= 1 next to d1 = 0.
                for (const unsigned p : v.empty)
                    above.push_back(smt_op("=", d_var(p), "0"));
                here.push_back(smt_and(above));
            } else if (v.weights && ruled_at[i] >= k) {
                // These are the negated claims. A target ruled out here must weigh more than the
                // start, so "<=" is the violation. One left to a later stage must weigh at least
                // as much, so "<" is; later stages rely on that when they set aside rules that
                // lower the sum.
                above.push_back(smt_op(ruled_at[i] == k ? "<=" : "<", "wd", "wm"));
                (ruled_at[i] == k ? here : later).push_back(smt_and(above));
            }
        }
        for (int pass = 0; pass < 2; ++pass) {
            const std::vector<std::string>& cases = pass == 0 ? later : here;
            if (cases.empty())
                continue;
            write_target_cases(out, net, k < views.size() && views[k].weights ? &views[k] : nullptr, cases,
                               k == views.size() ? num(cases.size()) + " " + what + " ruled out by no stage"
                               : pass == 0       ? "stage " + num(k + 1) + " weighs " + num(cases.size()) + " " +
                                               what + " ruled out later at least as much as every initial marking"
                                                 : "stage " + num(k + 1) + " rules out " + num(cases.size()) + " " +
                                               what);
        }
    }
}

// The first of `all` below each cone's least marking (all.size(): none).
std::vector<std::size_t> cone_hints(const spec_net_t& net, const std::vector<const marking_t*>& all)
{
    std::vector<std::size_t> below;
    for (const spec_cone_t& cone : net.cones) {
        const marking_t least = cone_marking(net.places.size(), cone);
        below.push_back(0);
        while (below.back() < all.size() && !marking_below(*all[below.back()], least))
            ++below.back();
    }
    return below;
}

bool cones_need_closure(const spec_net_t& net, const std::vector<const marking_t*>& all)
{
    // Decides whether the closure has to be defined before the cones are written: `write_cones`
    // uses `in_all` just for a cone without a hint, so it may be null when this returns false.
    for (const std::size_t below : cone_hints(net, all))
        if (below == all.size())
            return true;
    return false;
}

// The closure is upward closed (a disjunction of conjunctions of >=), so it
// holds a cone when it holds the cone's least marking: each obligation is
// stated on that marking's counts, against the first basis or ruled
// marking below it, or the whole closure (`in_all`) when none is.
void write_cones(smt_writer& out, const spec_net_t& net, const std::vector<const marking_t*>& all,
                 const upward_fun* in_all)
{
    const std::vector<std::size_t> below = cone_hints(net, all);
    for (std::size_t i = 0; i < net.cones.size(); ++i) {
        const marking_t least = cone_marking(net.places.size(), net.cones[i]);
        const terms_t counts = [&least](unsigned p) { return num(least[p]); };
        const bool hint = below[i] < all.size();
        out.begin("the target cone at line " + num(net.cones[i].line) + " lies above " +
                  (hint ? "basis or ruled marking " + num(below[i] + 1) : "a basis or ruled marking"));
        // Both sides are numbers, so the solver has only constants to compare: a least marking (2,
        // 0) against the marking (1, 0) gives not (2 >= 1).
        out.assert_that(smt_not(hint ? covers(*all[below[i]], counts) : in_all->holds(counts)));
        out.end();
    }
}

void write_stages(smt_writer& out, const spec_net_t& net, const std::vector<net_stage_t>& stages,
                  const std::vector<marking_t>& targets, const std::string& what)
{
    // Each stage is an argument by induction along a run towards a target: the stage holds at the
    // start, every rule that can still fire keeps it, and it contradicts the targets it rules out.
    // A stage may build on the stages before it, so their order matters. A weights stage has no
    // obligation about the start here, because its sum is compared with the initial sum in
    // `write_stage_targets`.
    const std::vector<stage_view_t> views = stage_views(stages);
    std::vector<rule_terms_t> rules;
    for (const spec_rule_t& r : net.rules)
        rules.push_back(rule_terms(r, m_var));
    static const std::set<unsigned> none;
    for (std::size_t k = 0; k < views.size(); ++k) {
        const stage_view_t& v = views[k];
        const std::string stage = "stage " + num(k + 1) + ": ";
        if (!v.weights && !v.fresh.empty()) {
            std::vector<std::string> marks;
            for (const unsigned p : v.fresh)
                marks.push_back(smt_op(">=", m_var(p), "1"));
            out.begin(stage + "no initial marking marks a place it names unmarked");
            out.assert_that(initial(net, m_var));
            out.assert_that(smt_or(marks));
            out.end();
        }
        // What may be taken as empty before the rule fires. A stage of unmarked places may assume
        // its own places as well, which is the induction step; a weights stage takes those known
        // from earlier stages, and the first stage, if it is one of weights, takes none.
        const std::set<unsigned>& empty = v.weights ? (k == 0 ? none : views[k - 1].empty) : v.empty;
        for (std::size_t r = 0; r < rules.size(); ++r) {
            const rule_terms_t& rt = rules[r];
            std::string violation;
            if (v.weights) {
                const std::string c = change(v, rt, m_var);
                violation = c.empty() ? "" : smt_op(">", c, "0");
            } else {
                std::vector<std::string> marks;
                // Looking at the places new in this stage is enough, as the earlier ones had their
                // obligations in their own stages.
                for (const auto& [p, next] : rt.next)
                    if (v.fresh.count(p))
                        marks.push_back(smt_op(">=", next, "1"));
                violation = marks.empty() ? "" : smt_or(marks);
            }
            if (violation.empty())
                continue; // the rule touches no place of the stage
            out.begin(stage + rule_name(net.rules[r]) +
                      (v.weights ? " does not raise the weighted sum" : " marks no place the stage names unmarked"));
            for (const std::string& f : rt.fires)
                out.assert_that(f);
            // Limited to places in the rule's terms, since emptiness elsewhere has no bearing on
            // this rule.
            for (const auto& [p, next] : rt.next)
                if (empty.count(p))
                    out.assert_that(smt_op("=", m_var(p), "0"));
            // Rules that lower an earlier weighted sum are set aside. That sum does not rise, and
            // the targets still open weigh at least as much as the start, so no step on the way to
            // one can lower it. With a start of 3 and a target of 3, a rule that takes the sum to
            // 2 cannot be part of the run.
            for (std::size_t j = 0; j < k; ++j)
                if (const std::string c = views[j].weights ? change(views[j], rt, m_var) : ""; !c.empty())
                    out.assert_that(smt_op("=", c, "0"));
            out.assert_that(violation);
            out.end();
        }
    }
    write_stage_targets(out, net, views, targets, what);
}


smt_counts_t write_run(std::ostream& os, const spec_net_t& net, const net_witness_t& w)
{
    std::unordered_map<std::string, unsigned> index;
    for (unsigned p = 0; p < net.places.size(); ++p)
        index.emplace(net.places[p], p);
    smt_writer out = make_writer(os, net, "a run");
    out.begin("the run of " + num(w.rules.size()) + " rule(s) covers the cone at line " + num(w.cone), true);
    // Names the count of place p in marking i, so s2_0 is place 0 after two steps. The index is
    // captured by value because the inner function outlives the call that makes it.
    const auto at = [](std::size_t i) { return [i](unsigned p) { return "s" + num(i) + "_" + num(p); }; };
    for (std::size_t i = 0; i < w.markings.size(); ++i) {
        // A place the run's marking does not list has no tokens.
        marking_t m(net.places.size(), 0);
        for (const auto& [name, count] : w.markings[i]) {
            const auto it = index.find(name);
            if (it == index.end())
                throw std::runtime_error("the run names unknown place \"" + name + "\"");
            m[it->second] = count;
        }
        for (unsigned p = 0; p < net.places.size(); ++p) {
            out.declare(at(i)(p));
            out.assert_that(smt_op("=", at(i)(p), num(m[p])));
        }
    }
    // A run of n rules needs n + 1 markings. If the numbers do not fit, "false" makes the
    // obligation fail instead of stopping the output, and the code below is kept from naming
    // variables that were not declared.
    if (w.markings.empty() || w.markings.size() != w.rules.size() + 1) {
        out.comment("the run has no markings or does not alternate with its rules");
        out.assert_that("false");
    } else {
        out.assert_that(initial(net, at(0)));
        for (std::size_t i = 0; i < w.rules.size(); ++i) {
            // A line may hold several rules, and the run records just the line, so the step is
            // right if one of them explains it.
            std::vector<std::string> steps; // one per rule on that line
            for (const spec_rule_t& r : net.rules) {
                if (r.line != w.rules[i])
                    continue;
                const rule_terms_t rt = rule_terms(r, at(i));
                std::vector<std::string> f = rt.fires;
                const terms_t next = next_terms(rt, at(i));
                // All places are compared, also those the rule leaves alone, so a marking that
                // changes an untouched place is refused.
                for (unsigned p = 0; p < net.places.size(); ++p)
                    f.push_back(smt_op("=", at(i + 1)(p), next(p)));
                steps.push_back(smt_and(f));
            }
            out.comment("step " + num(i + 1) + ": the rule at line " + num(w.rules[i]));
            out.assert_that(smt_or(steps));
        }
        // The last marking has to lie above the least marking of a cone on the recorded line.
        std::vector<std::string> cones;
        for (const spec_cone_t& c : net.cones)
            if (c.line == w.cone)
                cones.push_back(covers(cone_marking(net.places.size(), c), at(w.markings.size() - 1)));
        out.assert_that(smt_or(cones));
    }
    out.end();
    return out.counts();
}

smt_counts_t write_certificate(std::ostream& os, const spec_net_t& net, const net_certificate_t& text)
{
    net_certificate_markings_t c;
    if (const std::string e = resolve_net_certificate(net, text, c); !e.empty())
        throw std::runtime_error(e);
    smt_writer out = make_writer(os, net, "a certificate");
    declare_marking(out, net);
    std::vector<const marking_t*> basis, all;
    for (const marking_t& b : c.basis)
        basis.push_back(&b);
    // Basis markings come first, then the ruled ones group by group; the marking numbers in the
    // cone obligations follow this order. The pointers lead into `c`, which must not change from
    // here on.
    all = basis;
    for (const auto& g : c.ruled)
        for (const marking_t& m : g.markings)
            all.push_back(&m);
    // Shows that no marking above a ruled one can be reached, so that the closure below may stop
    // at ruled markings.
    for (std::size_t g = 0; g < c.ruled.size(); ++g)
        write_stages(out, net, c.ruled[g].stages, c.ruled[g].markings, "marking(s) of ruled group " + num(g + 1));
    if (basis.empty() && !cones_need_closure(net, all)) { // no obligation reads the closure
        write_cones(out, net, all, nullptr);
        return out.counts();
    }
    const upward_fun in_basis(out, "basis", basis), in_all(out, "covered", all);
    write_cones(out, net, all, &in_all);
    // Without a basis marking there is nothing that has to be closed, and the ruled groups have
    // been dealt with above.
    if (basis.empty())
        return out.counts();
    // With the closure obligations this completes the argument, read backwards from a target: a
    // marking above the basis has a predecessor above a basis or a ruled marking. Ruled ones
    // cannot be reached, so the run would have to start above the basis, which is excluded here.
    out.begin("no initial marking lies above a basis marking");
    out.assert_that(initial(net, m_var));
    out.assert_that(in_basis.holds(m_var));
    out.end();
    for (const spec_rule_t& r : net.rules) {
        if (!in_basis.reads(r))
            continue; // it changes no place a basis marking counts
        const rule_terms_t rt = rule_terms(r, m_var);
        out.begin("closed under " + rule_name(r));
        for (const std::string& f : rt.fires)
            out.assert_that(f);
        // The violation is a step from outside the covered markings into the basis. With the basis
        // marking (0, 1) and a rule that moves one token from place 0 to place 1, m = (1, 0) leads
        // to (0, 1), so (1, 0) has to be covered as well.
        out.assert_that(in_basis.holds(next_terms(rt, m_var)));
        out.assert_that(smt_not(in_all.holds(m_var)));
        out.end();
    }
    return out.counts();
}

} // namespace net_terms

smt_counts_t write_net_run_obligations(std::ostream& os, const spec_net_t& net, const net_witness_t& w)
{
    return net_terms::write_run(os, net, w);
}

smt_counts_t write_net_certificate_obligations(std::ostream& os, const spec_net_t& net, const net_certificate_t& c)
{
    return net_terms::write_certificate(os, net, c);
}

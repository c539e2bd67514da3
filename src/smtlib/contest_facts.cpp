/*
 * Writes the claims of a contest answer's evidence as SMT-LIB obligations about one net.
 * `contest_net_t` is built first and gives the writers the name-to-index maps, the initial marking
 * and the reason, if there is one, why weights cannot be used. Runs and pumps are replayed step by
 * step from m0 and hold when their obligation is satisfiable; refutations and bounds state how
 * they could fail and hold when theirs are unsatisfiable. Names are resolved to indices before
 * terms are built from them.
 */
#include "smtlib/contest_facts.h"

#include "smtlib/contest_terms.h"

#include <algorithm>
#include <map>
#include <optional>

using net_terms::num;
using net_terms::terms_t;

contest_net_t::contest_net_t(const petri_net_t& n) : net(n)
{
    for (unsigned p = 0; p < net.places.size(); ++p)
        place.emplace(net.places[p], p);
    for (unsigned t = 0; t < net.transitions.size(); ++t)
        transition.emplace(net.transitions[t].id, t);
    m0 = least_initial_marking(net, exact);
    for (const petri_transition_t& t : net.transitions)
        for (const petri_update_t& u : t.updates)
            if (!u.sources.empty())
                no_equation = "the net moves tokens between places (transfers): no state equation";
    // Tested last, so this reason replaces the one for transfers when both apply. With several
    // initial markings, y . m0 taken at the least one says nothing about a run that starts from a
    // larger one.
    if (!exact)
        no_equation = "the net has more than one initial marking";
}

void write_refused(smt_writer& out, const std::string& what, const std::string& why)
{
    // `true` is satisfiable, while an obligation of this kind holds only when it is unsatisfiable,
    // so a refused claim cannot pass as shown.
    out.begin(what + " (refused: " + why + ")");
    out.assert_that("true");
    out.end();
}

namespace {

// The transitions of a run by index; the first unknown one's step and id.
std::optional<std::string> resolve_fires(const contest_net_t& net, const std::vector<std::string>& fires,
                                         std::vector<unsigned>& out)
{
    for (std::size_t i = 0; i < fires.size(); ++i) {
        const auto t = net.transition.find(fires[i]);
        if (t == net.transition.end())
            return "step " + num(i + 1) + " fires " + fires[i] + ", which the net does not have";
        out.push_back(t->second);
    }
    return std::nullopt;
}

// The steps of a run in the open obligation, from r on; false (and the
// obligation made false) when a transition is unknown.
bool state_steps(smt_writer& out, const contest_net_t& net, const std::vector<std::string>& fires,
                 contest_terms::run_terms_t& r)
{
    // The whole list is resolved before its first step is written, so an unknown transition leaves
    // the reason and `false`, not half of the list.
    std::vector<unsigned> ts;
    if (const std::optional<std::string> why = resolve_fires(net, fires, ts)) {
        out.comment(*why);
        out.assert_that("false");
        return false;
    }
    for (std::size_t i = 0; i < ts.size(); ++i) {
        out.poll();
        out.comment("step " + num(r.steps + 1) + ": " + net.net.transitions[ts[i]].id);
        contest_terms::fire(out, r, net.net.transitions[ts[i]]);
    }
    return true;
}

} // namespace

// Shows by replay that the run ends in a marking with the end condition. Only `exact` is asked,
// not `no_equation`: a replay needs one known start but no state equation.
void write_run_fact(smt_writer& out, const contest_net_t& net, const std::string& what, const contest_claim_t& run,
                    const end_condition_t& end)
{
    if (!net.exact)
        return write_refused(out, what, "the net has more than one initial marking");
    out.begin(what + ": the run of " + num(run.fires.size()) + " transition(s) from the initial marking (evidence line " +
                  num(run.line) + ")",
              true);
    contest_terms::run_terms_t r = contest_terms::initial_run(net.m0);
    if (state_steps(out, net, run.fires, r))
        out.assert_that(end(contest_terms::terms_of(r)));
    out.end();
}

// Shows the places unbounded: the run reaches m1, and the pump leads from m1 to some m2 >= m1 with
// more tokens in `bound_places`. A larger marking enables whatever a smaller one does, so the pump
// can fire again from m2.
void write_pump_fact(smt_writer& out, const contest_net_t& net, const std::string& what, const contest_claim_t& run,
                     const contest_claim_t& pump, const std::vector<unsigned>& bound_places)
{
    if (!net.exact)
        return write_refused(out, what, "the net has more than one initial marking");
    // Without a step m2 would be m1 itself, which is never strictly larger.
    if (pump.fires.empty())
        return write_refused(out, what, "an empty pump (evidence line " + num(pump.line) + ")");
    out.begin(what + ": the run (evidence line " + num(run.line) + "), then the pump of " + num(pump.fires.size()) +
                  " transition(s) (line " + num(pump.line) + ") that ends at least as large and larger on the places",
              true);
    contest_terms::run_terms_t r = contest_terms::initial_run(net.m0);
    if (state_steps(out, net, run.fires, r)) {
        // A copy, because the pump's steps go on changing `r`.
        const std::vector<std::string> m1 = r.at;
        if (state_steps(out, net, pump.fires, r)) {
            out.comment("the pump's end m2 against its start m1");
            for (std::size_t p = 0; p < m1.size(); ++p)
                if (r.at[p] != m1[p])
                    out.assert_that(smt_op(">=", r.at[p], m1[p]));
            const terms_t before = [&m1](unsigned p) { return m1[p]; };
            out.assert_that(smt_op(">", contest_terms::tokens_term(bound_places, contest_terms::terms_of(r)),
                                   contest_terms::tokens_term(bound_places, before)));
        }
    }
    out.end();
}

namespace {

// Weights by place index; the first unknown place.
std::optional<std::string> resolve_weights(const contest_net_t& net, const named_weights_t& w,
                                           std::vector<std::pair<unsigned, std::int64_t>>& out)
{
    for (const auto& [name, v] : w) {
        const auto p = net.place.find(name);
        if (p == net.place.end())
            return "the place " + name + " is not in the net";
        out.emplace_back(p->second, v);
    }
    return std::nullopt;
}

// y[p] declared and equal to the sum of its parts; "" where p has none.
std::vector<std::string> declare_weights(smt_writer& out, std::size_t places,
                                         const std::map<unsigned, std::vector<std::string>>& parts)
{
    // Covers every place of the net; an empty string marks one without weight, which
    // `weighted_initial` leaves out.
    std::vector<std::string> y(places);
    for (const auto& [p, terms] : parts) {
        y[p] = "y" + num(p);
        out.declare(y[p]);
        out.assert_that(smt_op("=", y[p], smt_sum(terms)));
    }
    return y;
}

// Per transition: (> gain 0) where it changes a weighed place.
void raising_cases(const contest_net_t& net, const std::vector<std::string>& y, std::vector<std::string>& cases,
                   const smt_writer& out)
{
    for (const petri_transition_t& t : net.net.transitions) {
        out.poll();
        if (const std::string g = contest_terms::gain_term(t, y); !g.empty())
            cases.push_back(smt_op(">", g, "0"));
    }
}

// Builds y . m0, the value that y . m cannot exceed as long as no transition raises it.
std::string weighted_initial(const contest_net_t& net, const std::vector<std::string>& y)
{
    std::vector<std::string> terms;
    for (std::size_t p = 0; p < y.size(); ++p)
        if (!y[p].empty() && net.m0[p] != 0)
            terms.push_back(smt_scaled(net.m0[p], y[p]));
    return smt_sum(terms);
}

} // namespace

namespace {

// A claimed cube with its place names turned into indices. The weights stay in the claim and are
// matched by position, `atoms[i]` with `atom_weights[i]` and `traps[k]` with `traps[k].weight`, so
// the order must be kept.
struct resolved_cube_t {
    std::vector<std::vector<std::pair<unsigned, std::int64_t>>> atoms; // terms per atom
    std::vector<std::int64_t> bounds;
    // added to y directly, beside the atoms; must be >= 0
    std::vector<std::pair<unsigned, std::int64_t>> u;
    std::vector<std::vector<unsigned>> traps;
};

std::optional<std::string> resolve_cube(const contest_net_t& net, const claimed_cube_t& c, resolved_cube_t& r)
{
    for (const claimed_atom_t& a : c.atoms) {
        r.atoms.emplace_back();
        r.bounds.push_back(a.bound);
        if (std::optional<std::string> why = resolve_weights(net, a.terms, r.atoms.back()))
            return why;
    }
    // `write_weights` indexes `atom_weights` by atom, so a shorter list must be refused here.
    if (c.atom_weights.size() != c.atoms.size())
        return "not one weight per atom";
    if (std::optional<std::string> why = resolve_weights(net, c.place_weights, r.u))
        return why;
    for (const claimed_trap_t& t : c.traps) {
        std::vector<unsigned> places;
        for (const std::string& name : t.places) {
            const auto p = net.place.find(name);
            if (p == net.place.end())
                return "the trap's place " + name + " is not in the net";
            places.push_back(p->second);
        }
        // Sorting brings repeats together for `adjacent_find`. A repeated place would count twice
        // in the trap's token sum but once in a transition's change, so a firing that empties the
        // trap could be missed.
        std::sort(places.begin(), places.end());
        if (std::adjacent_find(places.begin(), places.end()) != places.end())
            return "a trap names a place twice";
        r.traps.push_back(std::move(places));
    }
    return std::nullopt;
}

// The cube as a formula over m.
std::string cube_term(const resolved_cube_t& c, const terms_t& m)
{
    std::vector<std::string> atoms;
    for (std::size_t i = 0; i < c.atoms.size(); ++i) {
        std::vector<std::string> terms;
        for (const auto& [p, v] : c.atoms[i])
            terms.push_back(smt_scaled(v, m(p)));
        atoms.push_back(smt_op(">=", smt_sum(terms), smt_int(c.bounds[i])));
    }
    return smt_and(atoms);
}

// The Farkas conditions of one cube's weights: unsat when they hold.
void write_weights(smt_writer& out, const contest_net_t& net, const std::string& what, const claimed_cube_t& claimed,
                   const resolved_cube_t& c)
{
    // Inside the cube y . m is at least the weighted bound, since y is made of the atoms, the
    // traps and extra weights >= 0. If no transition raises y . m and y . m0 is lower, no
    // reachable marking lies in the cube. For the atom m(p) >= 3 with weight 2 and m0(p) = 2, the
    // bound is 6 and y . m0 is 4.
    out.begin(what + ": its weights never let y . m grow and put the atoms' weighted bound above y . m0");
    std::vector<std::string> cases, bound;
    std::map<unsigned, std::vector<std::string>> parts;
    for (const auto& [p, u] : c.u) {
        cases.push_back(smt_op("<", smt_int(u), "0"));
        parts[p].push_back(smt_int(u));
    }
    for (std::size_t i = 0; i < c.atoms.size(); ++i) {
        const std::string z = "z" + num(i);
        out.declare(z);
        out.assert_that(smt_op("=", z, smt_int(claimed.atom_weights[i])));
        cases.push_back(smt_op("<", z, "0"));
        bound.push_back(smt_scaled(c.bounds[i], z));
        for (const auto& [p, v] : c.atoms[i])
            parts[p].push_back(smt_scaled(v, z));
    }
    // A marked trap holds at least one token, so its weight w adds w to the bound and w to y at
    // each of its places. That it stays marked is shown apart, by `write_trap`.
    for (std::size_t k = 0; k < c.traps.size(); ++k) {
        const std::string w = "w" + num(k);
        out.declare(w);
        out.assert_that(smt_op("=", w, smt_int(claimed.traps[k].weight)));
        cases.push_back(smt_op("<", w, "0"));
        bound.push_back(w);
        for (const unsigned p : c.traps[k])
            parts[p].push_back(w);
    }
    const std::vector<std::string> y = declare_weights(out, net.net.places.size(), parts);
    raising_cases(net, y, cases, out);
    // The bound must be strictly above: at equality the initial marking itself could lie in the
    // cube.
    cases.push_back(smt_op("<=", smt_sum(bound), weighted_initial(net, y)));
    out.assert_that(smt_or(cases));
    out.end();
}

bool touches(const petri_transition_t& t, const std::vector<char>& in)
{
    for (const petri_atom_t& g : t.guards)
        if (in[g.place])
            return true;
    for (const petri_update_t& u : t.updates)
        if (in[u.place])
            return true;
    return false;
}

// A trap Q: m0 marks it, and no transition fires from a marking with a
// token in Q to one with none (q stands for the tokens in Q).
void write_trap(smt_writer& out, const contest_net_t& net, const std::string& what, const std::vector<unsigned>& trap)
{
    out.begin(what + ": the initial marking marks it and no transition empties it");
    std::vector<char> in(net.net.places.size(), 0);
    std::vector<std::string> initial;
    for (const unsigned p : trap) {
        in[p] = 1;
        initial.push_back(num(net.m0[p]));
    }
    contest_terms::marking_vars_t m;
    const terms_t mt = m.terms();
    std::vector<std::string> cases{smt_op("<", smt_sum(initial), "1")};
    for (const petri_transition_t& t : net.net.transitions) {
        out.poll();
        if (!touches(t, in))
            continue;
        // The tokens in the trap after firing: constants -1 and +1 give q - 1 + 1, which is not 0
        // for q >= 1. Transfers need no term, as `no_equation` has ruled them out before.
        std::vector<std::string> change{"q"};
        for (const petri_update_t& u : t.updates)
            if (in[u.place] && u.constant != 0)
                change.push_back(smt_int(u.constant));
        cases.push_back(smt_and({contest_terms::enabled_term(t, mt), smt_op(">=", "q", "1"),
                                 smt_op("=", smt_sum(change), "0")}));
    }
    const std::string q = smt_op("=", "q", contest_terms::tokens_term(trap, mt));
    out.declare("q");
    m.declare(out);
    out.assert_that(q);
    out.assert_that(smt_or(cases));
    out.end();
}

} // namespace

// Shows the target unreachable in three parts: weights that exclude each cube, a proof of each
// trap those weights lean on, and the cubes together covering the target. The conclusion needs all
// of these obligations to be unsatisfiable.
void write_refutation_fact(smt_writer& out, const contest_net_t& net, const std::string& what,
                           const contest_claim_t& refuted, const end_condition_t& target)
{
    const std::string at = " (evidence line " + num(refuted.line) + ")";
    if (!net.no_equation.empty())
        return write_refused(out, what + at, net.no_equation);
    // Every cube is resolved before anything is written, so an unknown name in the last one gives
    // a single refused obligation.
    std::vector<resolved_cube_t> cubes(refuted.cubes.size());
    for (std::size_t j = 0; j < cubes.size(); ++j)
        if (const std::optional<std::string> why = resolve_cube(net, refuted.cubes[j], cubes[j]))
            return write_refused(out, what + at, "cube " + num(j + 1) + ": " + *why);
    for (std::size_t j = 0; j < cubes.size(); ++j) {
        const std::string cube = what + ", refuted cube " + num(j + 1) + at;
        write_weights(out, net, cube, refuted.cubes[j], cubes[j]);
        for (std::size_t k = 0; k < cubes[j].traps.size(); ++k)
            write_trap(out, net, cube + ", trap " + num(k + 1), cubes[j].traps[k]);
    }
    out.begin(what + ": every marking of the target lies in a refuted cube" + at);
    contest_terms::marking_vars_t m;
    const terms_t mt = m.terms();
    std::vector<std::string> formulas{target(mt)};
    // A model would be a target marking outside every cube. With no cubes, the target alone must
    // be unsatisfiable.
    for (const resolved_cube_t& c : cubes)
        formulas.push_back(smt_not(cube_term(c, mt)));
    m.declare(out);
    for (const std::string& f : formulas)
        out.assert_that(f);
    out.end();
}

// Shows that the bound places never hold more than `answer` tokens together. With y >= s on these
// places and y . m never growing, s * tokens <= y . m0 < (answer + 1) * s. For s = 2, y . m0 = 7
// and answer 3, 7 < 8 leaves at most 3 tokens.
void write_bound_fact(smt_writer& out, const contest_net_t& net, const std::string& what, const contest_claim_t& bound,
                      const std::vector<unsigned>& bound_places, std::uint64_t answer)
{
    const std::string title = what + ": the weights bound the places by the answer (evidence line " + num(bound.line) + ")";
    if (!net.no_equation.empty())
        return write_refused(out, title, net.no_equation);
    std::vector<std::pair<unsigned, std::int64_t>> w;
    if (const std::optional<std::string> why = resolve_weights(net, bound.weights, w))
        return write_refused(out, title, *why);
    out.begin(title);
    out.declare("s");
    out.assert_that(smt_op("=", "s", smt_int(bound.scale)));
    std::vector<std::string> cases{smt_op("<", "s", "1")};
    std::map<unsigned, std::vector<std::string>> parts;
    for (const auto& [p, v] : w) {
        cases.push_back(smt_op("<", smt_int(v), "0"));
        parts[p].push_back(smt_int(v));
    }
    const std::vector<std::string> y = declare_weights(out, net.net.places.size(), parts);
    // A place without weight counts as 0, which is below any s >= 1, so a bound place left out of
    // the weights makes the fact fail.
    for (const unsigned p : bound_places)
        cases.push_back(smt_op("<", y[p].empty() ? "0" : y[p], "s"));
    raising_cases(net, y, cases, out);
    // Widened before adding 1, since the largest 64-bit answer would wrap to 0.
    cases.push_back(smt_op(">=", weighted_initial(net, y), smt_scaled(static_cast<__int128>(answer) + 1, "s")));
    out.assert_that(smt_or(cases));
    out.end();
}

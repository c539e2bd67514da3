/*
 * Checks the evidence given for an answer about a Petri net by working it through again on the net
 * itself. check_contest_block picks the question and hands the block to the check for its kind,
 * which first decides what the answer claims and then which evidence can show it. Runs are
 * replayed, explorations repeated, certificates checked on a rebuilt net, and refutations compared
 * with the target's cubes in a normal form. The checks share a context_t with the name tables and
 * the first fault; an empty fault at the end means the evidence holds.
 */
#include "check/contest_check.h"

#include "check/net_markings.h"
#include "mcc/mcc_classify.h"
#include "mcc/mcc_enabling.h"
#include "mcc/mcc_evaluate.h"
#include "mcc/mcc_net_examinations.h"
#include "mcc/mcc_search_net.h"
#include "netcert/net_certificate_check.h"
#include "netcert/trap_refutation_check.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

namespace contest_checking {

// An atom as the check compares them: sum of coefficient * m[place] >= bound,
// its terms ascending by place without zeros.
struct atom_t {
    // Pairs of place index and coefficient. Because the form is unique, two atoms that say the
    // same with the same factors compare equal term by term.
    std::vector<std::pair<unsigned, std::int64_t>> terms;
    std::int64_t bound = 0;
    bool operator<(const atom_t& o) const { return std::tie(bound, terms) < std::tie(o.bound, o.terms); }
    bool operator==(const atom_t& o) const = default;
};
// The conjunction of its atoms. Sorting makes == independent of the order in which the atoms were
// written, which the search in refutes_all needs.
typedef std::vector<atom_t> cube_t; // sorted

// Maps the names used in the evidence to indices into the net's vectors. emplace keeps the first
// entry, so a repeated name would stand for its lowest index.
struct names_t {
    std::unordered_map<std::string, unsigned> place, transition;
    explicit names_t(const petri_net_t& net)
    {
        for (unsigned p = 0; p < net.places.size(); ++p)
            place.emplace(net.places[p], p);
        for (unsigned t = 0; t < net.transitions.size(); ++t)
            transition.emplace(net.transitions[t].id, t);
    }
};

// Passed by reference through a whole check. It only refers to the instance, which therefore has
// to outlive it.
struct context_t {
    const contest_instance_t& in;
    names_t names;
    std::string why; // the first fault found
    // Returns false so that a check can end with `return ctx.fail(...)`. A check that returns
    // false or nothing has called this somewhere below it, so `why` alone carries the verdict; the
    // first reason stays, being the closest to the cause.
    bool fail(const std::string& reason)
    {
        if (why.empty())
            why = reason;
        return false;
    }
};

std::string at_line(const contest_claim_t& c) { return " (evidence line " + std::to_string(c.line) + ")"; }

// ---- The question's target as cubes, as the questions' code writes it.

atom_t atom_of(std::map<unsigned, std::int64_t> terms, std::int64_t bound)
{
    atom_t a;
    for (const auto& [p, c] : terms)
        if (c != 0)
            a.terms.emplace_back(p, c);
    a.bound = bound;
    return a;
}

// Each atom asks for at least `count` tokens on its places together, so each listing of a place
// adds 1 to its coefficient.
cube_t cube_of_cone(const mcc_cone_t& cone)
{
    cube_t cube;
    for (const mcc_sum_atom_t& s : cone.atoms) {
        std::map<unsigned, std::int64_t> terms;
        for (const unsigned p : s.places)
            terms[p] += 1;
        cube.push_back(atom_of(terms, static_cast<std::int64_t>(s.count)));
    }
    std::sort(cube.begin(), cube.end());
    return cube;
}

// Turns the signs round to reach the >= form: the result says sum(minus) - sum(plus) >= -bound,
// which is sum(plus) - sum(minus) <= bound. With plus {1}, minus {2} and bound 3 it is -m[1] +
// m[2] >= -3. A place on both sides cancels and disappears in atom_of.
cube_t cube_of_linear(const mcc_linear_cube_t& lc)
{
    cube_t cube;
    for (const mcc_linear_atom_t& a : lc.atoms) {
        std::map<unsigned, std::int64_t> terms;
        for (const unsigned p : a.plus)
            terms[p] -= 1;
        for (const unsigned p : a.minus)
            terms[p] += 1;
        cube.push_back(atom_of(terms, -a.bound));
    }
    std::sort(cube.begin(), cube.end());
    return cube;
}

// ---- Runs.

std::optional<counts_t> replay(context_t& ctx, const contest_claim_t& c)
{
    bool exact = false;
    counts_t m = least_initial_marking(ctx.in.net, exact);
    // A run proves something only from a known start, so a net whose initial marking is not unique
    // is turned down before any step.
    if (!exact) {
        ctx.fail("the net has more than one initial marking");
        return std::nullopt;
    }
    for (std::size_t i = 0; i < c.fires.size(); ++i) {
        const auto t = ctx.names.transition.find(c.fires[i]);
        if (t == ctx.names.transition.end()) {
            ctx.fail("step " + std::to_string(i + 1) + " fires " + c.fires[i] + ", which the net does not have" +
                     at_line(c));
            return std::nullopt;
        }
        std::optional<counts_t> next = fire_transition(ctx.in.net.transitions[t->second], m);
        if (!next) {
            ctx.fail("step " + std::to_string(i + 1) + " (" + c.fires[i] + ") cannot fire" + at_line(c));
            return std::nullopt;
        }
        m = std::move(*next);
    }
    return m;
}

// ---- Refutations of the state equation, in exact integers.

std::optional<std::vector<std::pair<unsigned, std::int64_t>>> resolved(context_t& ctx, const named_weights_t& w,
                                                                       const contest_claim_t& c)
{
    std::vector<std::pair<unsigned, std::int64_t>> out;
    for (const auto& [name, v] : w) {
        const auto p = ctx.names.place.find(name);
        if (p == ctx.names.place.end()) {
            ctx.fail("the place " + name + " is not in the net" + at_line(c));
            return std::nullopt;
        }
        out.emplace_back(p->second, v);
    }
    return out;
}

// The change of the marking a transition makes; nothing for a transfer.
std::optional<std::vector<std::pair<unsigned, std::int64_t>>> change_of(const petri_transition_t& t)
{
    std::vector<std::pair<unsigned, std::int64_t>> change;
    for (const petri_update_t& u : t.updates) {
        // An update with sources moves an amount that depends on the marking, so no constant
        // vector describes it.
        if (!u.sources.empty())
            return std::nullopt;
        if (u.constant != 0)
            change.emplace_back(u.place, u.constant);
    }
    return change;
}

// Whether no transition raises the weights y (dense).
bool no_transition_raises(context_t& ctx, const std::vector<__int128>& y, const contest_claim_t& c)
{
    for (const petri_transition_t& t : ctx.in.net.transitions) {
        const std::optional<std::vector<std::pair<unsigned, std::int64_t>>> change = change_of(t);
        if (!change)
            return ctx.fail("the state equation does not hold for a net with transfers");
        // Summed in 128 bits, as the product of two 64-bit values need not fit in 64.
        __int128 sum = 0;
        for (const auto& [p, d] : *change)
            sum += y[p] * d;
        if (sum > 0)
            return ctx.fail("the weights grow when " + t.id + " fires" + at_line(c));
    }
    return true;
}

// The weight of the least initial marking. It bounds the reachable markings only when `exact`
// comes back true, so the caller must test that before relying on the result.
__int128 initial_weight(context_t& ctx, const std::vector<__int128>& y, bool& exact)
{
    const counts_t m0 = least_initial_marking(ctx.in.net, exact);
    __int128 sum = 0;
    for (std::size_t p = 0; p < m0.size(); ++p)
        sum += y[p] * static_cast<__int128>(m0[p]);
    return sum;
}

// The cube the claim refutes, if its weights (and traps) hold, by the
// net checker's exact check of refutations (netcert/trap_refutation_check.h).
std::optional<cube_t> refuted_cube(context_t& ctx, const claimed_cube_t& cc, const contest_claim_t& c)
{
    std::vector<net_linear_constraint_t> constraints;
    trap_refutation_certificate_t cert;
    cube_t cube;
    for (const claimed_atom_t& a : cc.atoms) {
        const auto terms = resolved(ctx, a.terms, c);
        if (!terms)
            return std::nullopt;
        std::map<unsigned, std::int64_t> sum;
        // Adds up a place listed more than once, so that the atom compares equal to the target's
        // atom.
        for (const auto& [p, v] : *terms)
            sum[p] += v;
        atom_t atom = atom_of(sum, a.bound);
        // Constraints stay in the order of the claim's atoms, the order in which atom_weights
        // lists its values; only `cube` is sorted at the end. The terms are copied here because
        // the next line moves the atom away.
        constraints.push_back({atom.terms, atom.bound});
        cube.push_back(std::move(atom));
    }
    const auto u = resolved(ctx, cc.place_weights, c);
    if (!u)
        return std::nullopt;
    cert.place_weights = *u;
    cert.constraint_weights = cc.atom_weights;
    for (const claimed_trap_t& t : cc.traps) {
        std::vector<unsigned> places;
        for (const std::string& name : t.places) {
            const auto p = ctx.names.place.find(name);
            if (p == ctx.names.place.end()) {
                ctx.fail("the trap's place " + name + " is not in the net" + at_line(c));
                return std::nullopt;
            }
            places.push_back(p->second);
        }
        // Sorting the places inside a trap does not disturb its weight, which is pushed at the
        // same position in trap_weights.
        std::sort(places.begin(), places.end());
        cert.traps.push_back(std::move(places));
        cert.trap_weights.push_back(t.weight);
    }
    if (const std::string why = trap_refutation_error(ctx.in.net, constraints, cert); !why.empty()) {
        ctx.fail("a cube's refutation does not hold: " + why + at_line(c));
        return std::nullopt;
    }
    std::sort(cube.begin(), cube.end());
    return cube;
}

// Whether the refuted cubes are exactly those of `target` (every one of
// them refuted).
bool refutes_all(context_t& ctx, const contest_claim_t& c, const std::vector<cube_t>& target)
{
    std::vector<cube_t> proved;
    for (const claimed_cube_t& cc : c.cubes) {
        std::optional<cube_t> cube = refuted_cube(ctx, cc, c);
        if (!cube)
            return false;
        proved.push_back(std::move(*cube));
    }
    // The direction matters: each target cube is looked up among the proved ones. Looking the
    // other way round would accept a claim that leaves out a cube.
    for (const cube_t& cube : target)
        if (std::find(proved.begin(), proved.end(), cube) == proved.end())
            return ctx.fail("a cube of the target is not refuted" + at_line(c));
    return true;
}

// ---- Explorations done again.

bool explores_as_claimed(context_t& ctx, const contest_claim_t& c, const std::function<bool(const counts_t&)>& fine,
                         const std::string& against)
{
    bool exact = false;
    const counts_t m0 = least_initial_marking(ctx.in.net, exact);
    if (!exact)
        return ctx.fail("the net has more than one initial marking");
    bool all_fine = true;
    // Returning false from the callback ends the visit at the first bad marking, so a later good
    // one cannot overwrite all_fine.
    const std::optional<std::uint64_t> n = visit_reachable(ctx.in.net, m0, c.markings, [&](const counts_t& m) {
        all_fine = fine(m);
        return all_fine;
    });
    // Tested before the count, because a visit cut short by a bad marking has no meaningful count.
    if (!all_fine)
        return ctx.fail("a reachable marking " + against + at_line(c));
    // The number has to match exactly. An empty n is read as more markings than the cap; a smaller
    // n is refused too, even though every marking visited was fine.
    if (!n || *n != c.markings)
        return ctx.fail("the net has " + (n ? std::to_string(*n) : "more than " + std::to_string(c.markings)) +
                        " reachable markings, not " + std::to_string(c.markings) + at_line(c));
    return true;
}

// ---- Net certificates, checked on the net rebuilt with the target as its
// cones (never a copy of the target that the evidence brings).

bool certifies(context_t& ctx, const contest_claim_t& c, const mcc_cone_set_t& target)
{
    const std::optional<petri_net_t> net = mcc_search_net(ctx.in.net, target);
    if (!net)
        return ctx.fail("a certificate is about cones over single places, which this target has not" + at_line(c));
    std::string why;
    // An unreadable certificate is a fault of the evidence like one that does not hold, so the
    // reader's runtime_error becomes the reason instead of leaving the check.
    try {
        std::istringstream in(c.certificate_text);
        why = check_net_certificate(*net, read_net_certificate(in));
    } catch (const std::runtime_error& e) {
        why = e.what();
    }
    return why.empty() || ctx.fail("the certificate does not hold: " + why + at_line(c));
}

// Returns the first claim of that kind; later ones of the same kind are not looked at by callers
// of this function. The pointer leads into b and lives as long as b does.
const contest_claim_t* claim_of(const contest_block_t& b, contest_claim_t::kind_t kind)
{
    for (const contest_claim_t& c : b.claims)
        if (c.kind == kind)
            return &c;
    return nullptr;
}

// ---- The examinations.

bool check_reachability(context_t& ctx, const mcc_question_t& q, const contest_block_t& b)
{
    if (b.answer != "TRUE" && b.answer != "FALSE")
        return ctx.fail("the answer of a reachability question is TRUE or FALSE, not " + b.answer);
    const bool answer = b.answer == "TRUE";
    // The four cases: EF TRUE and AG FALSE claim a reachable target, EF FALSE and AG TRUE an
    // unreachable one. For AG with answer FALSE, ef and answer are both false, hence equal, and a
    // run must show the violation.
    const bool ef = q.ask == mcc_ask_t::reachable;
    // EF: TRUE when the formula holds somewhere; AG: FALSE when its negation does.
    const bool reachable = ef == answer;
    const auto holds = [&](const counts_t& m) { return mcc_evaluate(ctx.in.net, q.formula, m); };
    if (reachable) {
        const contest_claim_t* run = claim_of(b, contest_claim_t::run);
        if (!run)
            return ctx.fail("no run shows the marking the answer says is reachable");
        const std::optional<counts_t> m = replay(ctx, *run);
        if (!m)
            return false;
        // The last marking must satisfy the formula for EF and violate it for AG, which is what
        // comparing with ef says.
        return holds(*m) == ef || ctx.fail("the run ends in a marking where the formula is " + std::string(ef ? "false" : "true"));
    }
    if (const contest_claim_t* x = claim_of(b, contest_claim_t::explored))
        return explores_as_claimed(ctx, *x, [&](const counts_t& m) { return holds(m) != ef; },
                                   ef ? "satisfies the formula" : "violates the formula");
    if (const contest_claim_t* x = claim_of(b, contest_claim_t::certificate)) {
        // The cones are derived afresh from the question, so the certificate has no say in what it
        // is measured against.
        const mcc_classification_t c = mcc_classify(ctx.in.net, q);
        if (c.shape != mcc_shape_t::coverability)
            return ctx.fail("a certificate is about cones, and this question's target is no union of cones" +
                            at_line(*x));
        return certifies(ctx, *x, c.cones);
    }
    if (const contest_claim_t* r = claim_of(b, contest_claim_t::refuted)) {
        const mcc_classification_t c = mcc_classify(ctx.in.net, q);
        // One cube for each cone or linear cube. Their union is the target, so it is unreachable
        // when each of them is refuted.
        std::vector<cube_t> target;
        if (c.shape == mcc_shape_t::coverability)
            for (const mcc_cone_t& cone : c.cones)
                target.push_back(cube_of_cone(cone));
        else if (c.shape == mcc_shape_t::other && c.linear)
            for (const mcc_linear_cube_t& cube : *c.linear)
                target.push_back(cube_of_linear(cube));
        else
            return ctx.fail("the target of this question has no cubes to refute");
        return refutes_all(ctx, *r, target);
    }
    return ctx.fail("no evidence shows the target unreachable");
}

// An unbounded answer: a run, then a pump after it that fires from the
// run's last marking m1 and ends in m2 >= m1 with more tokens on the
// places; firing is monotone, so the pump fires again from m2, and again,
// raising the sum each time.
bool check_unbounded(context_t& ctx, const mcc_question_t& q, const contest_block_t& b)
{
    const contest_claim_t* run = claim_of(b, contest_claim_t::run);
    const contest_claim_t* pump = claim_of(b, contest_claim_t::pump);
    if (!run || !pump)
        return ctx.fail("an unbounded answer needs a run and a pump after it");
    // Without steps the pump would end where it starts and could raise nothing.
    if (pump->fires.empty())
        return ctx.fail("an empty pump" + at_line(*pump));
    const std::optional<counts_t> m1 = replay(ctx, *run);
    if (!m1)
        return false;
    // replay always starts at the initial marking, so the pump is checked as the tail of the
    // joined run. Its first step then fires from m1, and m2 is the marking after the last.
    contest_claim_t whole = *run;
    whole.fires.insert(whole.fires.end(), pump->fires.begin(), pump->fires.end());
    const std::optional<counts_t> m2 = replay(ctx, whole);
    if (!m2)
        return false;
    __int128 before = 0, after = 0;
    for (const unsigned p : q.bound_places) {
        before += (*m1)[p];
        after += (*m2)[p];
    }
    // Every place of the net counts here, not just those of the question: a pump that uses up
    // tokens elsewhere could run dry after a few rounds.
    for (std::size_t p = 0; p < m1->size(); ++p)
        if ((*m2)[p] < (*m1)[p])
            return ctx.fail("the pump ends with fewer tokens in " + ctx.in.net.places[p] + " than it started with" +
                            at_line(*pump));
    return after > before || ctx.fail("the pump does not raise the tokens on the places" + at_line(*pump));
}

// A finite bound needs two halves: a run that reaches at least that many tokens, and an
// exploration or a weighting which shows that no marking holds more.
bool check_bound(context_t& ctx, const mcc_question_t& q, const contest_block_t& b)
{
    if (b.answer == "inf")
        return check_unbounded(ctx, q, b);
    // Nineteen digits are at most 9999999999999999999, below 2^64, so std::stoull neither throws
    // nor overflows.
    if (b.answer.empty() || b.answer.find_first_not_of("0123456789") != std::string::npos || b.answer.size() > 19)
        return ctx.fail("the answer of a bound question is a number, not " + b.answer);
    const std::uint64_t answer = std::stoull(b.answer);
    const auto sum = [&](const counts_t& m) {
        __int128 s = 0;
        for (const unsigned p : q.bound_places)
            s += m[p];
        return s;
    };
    const contest_claim_t* run = claim_of(b, contest_claim_t::run);
    if (!run)
        return ctx.fail("no run reaches a marking with as many tokens as the bound");
    const std::optional<counts_t> end = replay(ctx, *run);
    if (!end)
        return false;
    // A run that ends with more than the answer passes here; the proof of the upper half is what
    // then fails.
    if (sum(*end) < answer)
        return ctx.fail("the run ends with fewer tokens on the places than the bound");
    if (const contest_claim_t* x = claim_of(b, contest_claim_t::explored))
        return explores_as_claimed(ctx, *x, [&](const counts_t& m) { return sum(m) <= answer; },
                                   "holds more tokens than the bound");
    const contest_claim_t* c = claim_of(b, contest_claim_t::bounded);
    if (!c)
        return ctx.fail("nothing proves that no marking holds more");
    // The scale divides the initial weight below, so 0 has to be kept out.
    if (c->scale < 1)
        return ctx.fail("a bound's scale is at least 1" + at_line(*c));
    const auto y = resolved(ctx, c->weights, *c);
    if (!y)
        return false;
    // From here on the weights are shown to bound the places: none is negative, each place of the
    // bound weighs at least `scale`, and no transition raises the total. So scale times the tokens
    // on these places is at most the weight of the marking, which is at most the initial weight.
    std::vector<__int128> dense(ctx.in.net.places.size(), 0);
    for (const auto& [p, w] : *y) {
        // Tokens on a place with a negative weight would lower the total and hide tokens on the
        // places of the bound.
        if (w < 0)
            return ctx.fail("a negative weight" + at_line(*c));
        dense[p] += w;
    }
    for (const unsigned p : q.bound_places)
        if (dense[p] < c->scale)
            return ctx.fail("a place of the bound weighs less than the scale" + at_line(*c));
    if (!no_transition_raises(ctx, dense, *c))
        return false;
    bool exact = false;
    // Rounding down is right because token counts are whole: an initial weight of 7 with scale 2
    // leaves room for 3 tokens, not 3.5.
    const __int128 proved = initial_weight(ctx, dense, exact) / c->scale;
    if (!exact)
        return ctx.fail("the net has more than one initial marking");
    return proved <= static_cast<__int128>(answer) ||
           ctx.fail("the weights bound the places by more than the answer" + at_line(*c));
}

// OneSafe and QuasiLiveness: the place or transition a claim is about.
std::optional<unsigned> about(context_t& ctx, const contest_claim_t& c, bool place)
{
    const std::string& name = place ? c.about_place : c.about_transition;
    const auto& table = place ? ctx.names.place : ctx.names.transition;
    const auto it = table.find(name);
    if (it == table.end()) {
        ctx.fail(std::string("the evidence is about ") + (place ? "a place" : "a transition") + " the net does not have (\"" +
                 name + "\")" + at_line(c));
        return std::nullopt;
    }
    return it->second;
}

// The cube of a place holding two tokens, or of a transition being enabled.
cube_t cone_cube(const contest_instance_t& in, bool place, unsigned i)
{
    if (place)
        return {atom_of({{i, 1}}, 2)};
    return cube_of_cone(mcc_enabling_cone(in.net, i));
}

bool enabled_in(const contest_instance_t& in, unsigned t, const counts_t& m)
{
    return transition_enabled(in.net.transitions[t], m);
}

// A run about a place or transition ends where it holds two tokens, or is
// enabled.
bool shows(context_t& ctx, const contest_claim_t& c, bool place, unsigned i)
{
    const std::optional<counts_t> m = replay(ctx, c);
    if (!m)
        return false;
    if (place ? (*m)[i] >= 2 : enabled_in(ctx.in, i, *m))
        return true;
    return ctx.fail(std::string("the run does not end ") + (place ? "with two tokens in the place" : "where the transition is enabled") +
                    at_line(c));
}

// Ruled out: refuted, or never met by an exploration done again.
bool rules_out(context_t& ctx, const contest_claim_t& c, bool place, unsigned i)
{
    if (c.kind == contest_claim_t::refuted)
        return refutes_all(ctx, c, {cone_cube(ctx.in, place, i)});
    if (c.kind == contest_claim_t::certificate)
        return certifies(ctx, c, {place ? mcc_cone_t{{mcc_sum_atom_t{{i}, 2}}} : mcc_enabling_cone(ctx.in.net, i)});
    if (c.kind == contest_claim_t::explored)
        return explores_as_claimed(
            ctx, c, [&](const counts_t& m) { return place ? m[i] < 2 : !enabled_in(ctx.in, i, m); },
            place ? "holds two tokens in the place" : "enables the transition");
    return ctx.fail("this evidence cannot rule a place or transition out" + at_line(c));
}

// Two choices steer the check: whether runs or exclusions prove the answer, and whether one item
// settles it or each needs evidence of its own. OneSafe FALSE and QuasiLiveness FALSE rest on one
// place or transition, while the two TRUE answers speak about all of them.
bool check_net_examination(context_t& ctx, const contest_block_t& b, bool one_safe)
{
    if (b.answer != "TRUE" && b.answer != "FALSE")
        return ctx.fail("the answer is TRUE or FALSE, not " + b.answer);
    const bool answer = b.answer == "TRUE";
    // OneSafe FALSE and QuasiLiveness TRUE are shown by runs; the others by
    // what rules markings out.
    const bool by_runs = one_safe != answer;
    const std::size_t items = one_safe ? ctx.in.net.places.size() : ctx.in.net.transitions.size();
    // Holds for the two FALSE answers. OneSafe FALSE has by_runs true and one_safe true;
    // QuasiLiveness FALSE has both false.
    if (by_runs == one_safe || (!one_safe && !answer)) {
        // One place (OneSafe FALSE) or one transition (QuasiLiveness FALSE) decides.
        if (b.claims.empty())
            return ctx.fail("no evidence");
        // One item is enough, so only the first claim is read.
        const contest_claim_t& c = b.claims.front();
        if (!one_safe && c.kind == contest_claim_t::explored && c.about_transition.empty())
            return ctx.fail("an exploration must say which transition it never enabled" + at_line(c));
        const std::optional<unsigned> i = about(ctx, c, one_safe);
        return i && (by_runs ? shows(ctx, c, one_safe, *i) : rules_out(ctx, c, one_safe, *i));
    }
    // Every place (OneSafe TRUE) or transition (QuasiLiveness TRUE) needs its own.
    if (one_safe && b.claims.size() == 1 && b.claims.front().kind == contest_claim_t::explored &&
        b.claims.front().about_place.empty())
        return explores_as_claimed(ctx, b.claims.front(), [](const counts_t& m) {
            // One walk settles all places together, since each marking is tested for every place
            // at once.
            return std::all_of(m.begin(), m.end(), [](std::uint64_t v) { return v < 2; });
        }, "holds two tokens in a place");
    // Or one certificate about every place at once.
    if (one_safe && b.claims.size() == 1 && b.claims.front().kind == contest_claim_t::certificate &&
        b.claims.front().about_place.empty())
        return certifies(ctx, b.claims.front(), mcc_one_safe_cones(ctx.in.net));
    // Marks the items with accepted evidence. Several claims may be about the same item, but each
    // must hold and, in the end, no item may be left unmarked.
    std::vector<char> done(items, 0);
    for (const contest_claim_t& c : b.claims) {
        const std::optional<unsigned> i = about(ctx, c, one_safe);
        if (!i || !(by_runs ? shows(ctx, c, one_safe, *i) : rules_out(ctx, c, one_safe, *i)))
            return false;
        done[*i] = 1;
    }
    for (std::size_t i = 0; i < items; ++i)
        if (!done[i])
            return ctx.fail(std::string("nothing about the ") + (one_safe ? "place " + ctx.in.net.places[i]
                                                                          : "transition " + ctx.in.net.transitions[i].id));
    return true;
}

} // namespace contest_checking


// Returns the first fault, or an empty string when the evidence holds. The results of the checks
// below are dropped on purpose, as a check that fails has left its reason in ctx.why.
std::string check_contest_block(const contest_instance_t& instance, const contest_block_t& block)
{
    using namespace contest_checking;
    context_t ctx{instance, names_t(instance.net), ""};
    const mcc_examination_t e = instance.examination;
    // These two examinations ask about the whole net and use no entry of `questions`; the block
    // must carry the examination's name instead.
    if (e == mcc_examination_t::one_safe || e == mcc_examination_t::quasi_liveness) {
        if (block.question != mcc_examination_name(e))
            return "the question of " + std::string(mcc_examination_name(e)) + " is named so, not " + block.question;
        check_net_examination(ctx, block, e == mcc_examination_t::one_safe);
        return ctx.why;
    }
    const auto q = std::find_if(instance.questions.begin(), instance.questions.end(),
                                [&](const mcc_question_t& x) { return x.id == block.question; });
    if (q == instance.questions.end())
        return "the file has no question " + block.question;
    // A question that could not be read has no formula or places to check against, so it is turned
    // down here, before any evidence is looked at.
    if (!q->readable())
        return "the question cannot be read: " + q->refusal;
    if (q->ask == mcc_ask_t::place_bound)
        check_bound(ctx, *q, block);
    else
        check_reachability(ctx, *q, block);
    return ctx.why;
}

/*
 * Writes a run or a certificate of a net as separate SMT-LIB obligations. A run becomes one
 * obligation expected to be satisfiable, with its recorded counts fixed and each step checked
 * against the rules. A certificate becomes several expected to be unsatisfiable, each asserting a
 * counterexample: a target cone outside the covered set, an initial marking above the basis, or a
 * rule leading into the basis from outside the covered set. Place names are resolved first, and an
 * unknown one ends the output with a single failing obligation.
 */
#include "smtlib/net_obligations.h"

#include "netcert/net_certificate_check.h"
#include "smtlib/net_stage_obligations.h"
#include "smtlib/net_terms.h"

#include <unordered_map>

namespace net_terms {
namespace {

smt_writer make_writer(std::ostream& os, const petri_net_t& net, const std::string& what, const smt_stop_t& stop)
{
    smt_writer out(os,
                   {"kestrel-check --smtlib: the obligations of " + what + " for a .spec net of " +
                        num(net.places.size()) + " places and " + num(net.transitions.size()) + " rules",
                    "m<p> is the number of tokens in place p (numbered from 0 in the order of vars) of the marking "
                    "an obligation is about;",
                    "every obligation stands alone between (set-logic) and (reset), and holds when the solver gives "
                    "the answer its echo and (set-info :status) name."},
                   stop);
    std::string names;
    for (std::size_t p = 0; p < net.places.size(); ++p)
        names += (p ? " " : "") + num(p) + "=" + net.places[p];
    out.comment("places: " + names);
    return out;
}

// The one obligation of evidence that names a place the net lacks.
smt_counts_t write_unknown_place(smt_writer& out, const std::string& why)
{
    // Begun without the satisfiable flag, so unsat is expected; asserting "true" makes the solver
    // say sat, and the obligation fails.
    out.begin("the evidence names only places of the net (" + why + ")");
    out.assert_that("true");
    out.end();
    return out.counts();
}

// The markings of a run; "" or the first unknown place.
std::string resolve_run(const petri_net_t& net, const net_witness_t& w, std::vector<marking_t>& out)
{
    std::unordered_map<std::string, unsigned> index;
    for (unsigned p = 0; p < net.places.size(); ++p)
        index.emplace(net.places[p], p);
    for (std::size_t i = 0; i < w.markings.size(); ++i) {
        // Places that a marking does not mention hold zero tokens.
        marking_t m(net.places.size(), 0);
        for (const auto& [name, count] : w.markings[i]) {
            const auto it = index.find(name);
            if (it == index.end())
                return "marking " + num(i) + ": unknown place \"" + name + "\"";
            m[it->second] = count;
        }
        out.push_back(std::move(m));
    }
    return {};
}

// Step i of the run: some rule on its line leads from marking i to i + 1.
std::string run_step(const petri_net_t& net, const net_witness_t& w, std::size_t i)
{
    // Names the count of place p in marking k: s0_3 is place 3 at the start.
    const auto at = [](std::size_t k) { return [k](unsigned p) { return "s" + num(k) + "_" + num(p); }; };
    std::vector<std::string> steps; // one per rule on that line
    for (const petri_transition_t& r : net.transitions) {
        if (r.line != w.rules[i])
            continue;
        const rule_terms_t rt = rule_terms(r, at(i));
        std::vector<std::string> f = rt.fires;
        const terms_t next = next_terms(rt, at(i));
        // Every place is equated, including those the rule leaves alone, so a recorded marking
        // that changes an unrelated count breaks the step.
        for (unsigned p = 0; p < net.places.size(); ++p)
            f.push_back(smt_op("=", at(i + 1)(p), next(p)));
        steps.push_back(smt_and(f));
    }
    return smt_or(steps);
}

smt_counts_t write_run(std::ostream& os, const petri_net_t& net, const net_witness_t& w, const smt_stop_t& stop)
{
    smt_writer out = make_writer(os, net, "a run", stop);
    std::vector<marking_t> ms;
    if (const std::string e = resolve_run(net, w, ms); !e.empty())
        return write_unknown_place(out, e);
    // The flag makes sat the expected answer: all counts are fixed below, so the solver merely
    // confirms that the assertions hold together.
    out.begin("the run of " + num(w.rules.size()) + " rule(s) covers the cone at line " + num(w.cone), true);
    const auto at = [](std::size_t i) { return [i](unsigned p) { return "s" + num(i) + "_" + num(p); }; };
    for (std::size_t i = 0; i < ms.size(); ++i) {
        out.poll();
        for (unsigned p = 0; p < net.places.size(); ++p) {
            out.declare(at(i)(p));
            out.assert_that(smt_op("=", at(i)(p), num(ms[i][p])));
        }
    }
    // A run of n rules needs n + 1 markings, as 2 rules need 3. This test also keeps at(ms.size()
    // - 1) from wrapping on an empty run, and "false" makes an obligation that expects sat fail.
    if (ms.empty() || ms.size() != w.rules.size() + 1) {
        out.comment("the run has no markings or does not alternate with its rules");
        out.assert_that("false");
    } else {
        out.assert_that(initial(net, at(0)));
        for (std::size_t i = 0; i < w.rules.size(); ++i) {
            out.poll();
            out.comment("step " + num(i + 1) + ": the rule at line " + num(w.rules[i]));
            out.assert_that(run_step(net, w, i));
        }
        // Several cones may stand on the named line; covering one of them is enough.
        std::vector<std::string> cones;
        for (const petri_cone_t& c : net.cones)
            if (c.line == w.cone)
                cones.push_back(covers(cone_marking(net.places.size(), c), at(ms.size() - 1)));
        out.assert_that(smt_or(cones));
    }
    out.end();
    return out.counts();
}

// The first of `all` below each cone's least marking (all.size(): none).
std::vector<std::size_t> cone_hints(const petri_net_t& net, const std::vector<const marking_t*>& all)
{
    std::vector<std::size_t> below;
    for (const petri_cone_t& cone : net.cones) {
        const marking_t least = cone_marking(net.places.size(), cone);
        below.push_back(0);
        // The scan stops at the first marking that is at most the cone's least marking in every
        // place. With cone (2,0) and markings (0,1), (1,0) the index is 1; the size test must come
        // first so that the end is not dereferenced.
        while (below.back() < all.size() && !marking_below(*all[below.back()], least))
            ++below.back();
    }
    return below;
}

// The closure is upward closed (a disjunction of conjunctions of >=), so it
// holds a cone when it holds the cone's least marking: each obligation is
// stated on that marking's counts, against the first basis or ruled
// marking below it, or the whole closure when none is.
void write_cones(smt_writer& out, const petri_net_t& net, const std::vector<const marking_t*>& all,
                 const upward_fun& in_all)
{
    const std::vector<std::size_t> below = cone_hints(net, all);
    for (std::size_t i = 0; i < net.cones.size(); ++i) {
        const marking_t least = cone_marking(net.places.size(), net.cones[i]);
        const terms_t counts = [&least](unsigned p) { return num(least[p]); };
        const bool hint = below[i] < all.size();
        out.begin("the target cone at line " + num(net.cones[i].line) + " lies above " +
                  (hint ? "basis or ruled marking " + num(below[i] + 1) : "a basis or ruled marking"));
        // The counts are numerals, so no variable is involved. For least marking (2,0) and hint
        // (1,0), covering holds, its negation cannot be met, and the solver answers unsat as
        // expected. Without a hint the whole set is tried, and the obligation fails if nothing in
        // it lies below.
        out.assert_that(smt_not(hint ? covers(*all[below[i]], counts) : in_all.holds(counts)));
        out.end();
    }
}

// The checker's own enumeration of the minimal markings from which each rule
// leads above a basis marking: within its limit, and each of them leading
// there. "" or the first fault.
std::string enumeration_fault(const petri_net_t& net, const std::vector<rule_form_t>& forms,
                              const std::vector<marking_t>& basis, const smt_writer& out)
{
    // Lists for each place the rules whose form mentions it, so that a basis marking is tried only
    // against rules touching a place it counts. For basis marking (0,1), only rules touching place
    // 1 are tried.
    std::vector<std::vector<unsigned>> touching(net.places.size());
    for (unsigned r = 0; r < forms.size(); ++r)
        for (const rule_place_t& x : forms[r].places)
            touching[x.place].push_back(r);
    std::vector<char> seen(forms.size(), 0);
    std::vector<marking_t> preds;
    for (const marking_t& b : basis) {
        std::vector<unsigned> rules;
        for (std::size_t p = 0; p < b.size(); ++p)
            for (const unsigned r : touching[p])
                if (b[p] != 0 && !seen[r]) {
                    // A rule touching several counted places is listed once; the flag is cleared
                    // again below, before the next basis marking.
                    seen[r] = 1;
                    rules.push_back(r);
                }
        for (const unsigned r : rules) {
            seen[r] = 0;
            out.poll();
            const petri_transition_t& rule = net.transitions[r];
            // A false result means that the limit was exceeded, so `preds` is not used after it
            // and the fault is reported instead.
            if (!rule_predecessors(forms[r], b, preds, net_predecessor_limit))
                return "more than " + num(net_predecessor_limit) + " markings lead above " + net_marking_text(net, b) +
                       " by the rule at line " + num(rule.line);
            // Each predecessor is fired forward again: it must be enabled, and its successor must
            // lie above b.
            for (const marking_t& m : preds)
                if (const std::optional<marking_t> next = fire_rule(rule, m); !next || !marking_below(b, *next))
                    return "internal: the predecessor " + net_marking_text(net, m) + " of " + net_marking_text(net, b) +
                           " by the rule at line " + num(rule.line) + " does not lead above it";
        }
    }
    return {};
}

// Shows that the basis cannot be entered from outside: no initial marking is in it, and a rule
// that leads into it starts from a marking already covered. Called only for a basis that is not
// empty.
void write_closure(smt_writer& out, const petri_net_t& net, const std::vector<marking_t>& basis,
                   const upward_fun& in_all)
{
    std::vector<const marking_t*> b;
    for (const marking_t& m : basis)
        b.push_back(&m);
    const upward_fun in_basis(out, "basis", b);
    out.begin("no initial marking lies above a basis marking");
    out.assert_that(initial(net, m_var));
    out.assert_that(in_basis.holds(m_var));
    out.end();
    std::vector<rule_form_t> forms;
    for (const petri_transition_t& r : net.transitions)
        forms.push_back(rule_form(r));
    // The enumeration is computed here rather than left to the solver, so a fault is turned into
    // an obligation that must fail; nothing is written for it when there is none.
    if (const std::string fault = enumeration_fault(net, forms, basis, out); !fault.empty()) {
        out.begin("the markings that lead above a basis marking are enumerated (" + fault + ")");
        out.assert_that("true");
        out.end();
    }
    std::vector<smt_member_t> closed;
    for (const petri_transition_t& r : net.transitions) {
        if (!in_basis.reads(r))
            continue; // it changes no place a basis marking counts
        const rule_terms_t rt = rule_terms(r, m_var);
        // The member asks for a counterexample: the rule fires at m, the marking after it lies
        // above the basis, and m itself is not covered. Unsat therefore shows that the rule is
        // harmless from every marking. The set before the step includes the ruled markings, the
        // set after it only the basis.
        smt_member_t m{rule_name(r), rt.fires};
        m.formulas.push_back(in_basis.holds(next_terms(rt, m_var)));
        m.formulas.push_back(smt_not(in_all.holds(m_var)));
        closed.push_back(std::move(m));
    }
    out.members("closed under ", closed);
}

smt_counts_t write_certificate(std::ostream& os, const petri_net_t& net, const net_certificate_t& text,
                               const smt_stop_t& stop)
{
    smt_writer out = make_writer(os, net, "a certificate", stop);
    net_certificate_markings_t c;
    if (const std::string e = resolve_net_certificate(net, text, c); !e.empty())
        return write_unknown_place(out, e);
    // One variable per place, registered before any obligation is written and shared by name
    // between them.
    for (unsigned p = 0; p < net.places.size(); ++p)
        out.variable(m_var(p));
    // Basis markings come first, then the ruled groups in order; the numbers in the cone
    // obligations follow this order. The pointers lead into `c`, which must not change while they
    // are in use.
    std::vector<const marking_t*> all;
    for (const marking_t& b : c.basis)
        all.push_back(&b);
    for (const auto& g : c.ruled)
        for (const marking_t& m : g.markings)
            all.push_back(&m);
    // Each ruled group is justified by its own stages, which matters because write_cones and
    // write_closure then count its markings as covered.
    for (std::size_t g = 0; g < c.ruled.size(); ++g)
        write_net_stages(out, net, c.ruled[g].stages, c.ruled[g].markings, "marking(s) of ruled group " + num(g + 1));
    // Defined once, written only into the obligations that read it.
    const upward_fun in_all(out, "covered", all);
    write_cones(out, net, all, in_all);
    // With an empty basis there is nothing to be closed, and the ruled groups alone have to cover
    // the cones.
    if (!c.basis.empty())
        write_closure(out, net, c.basis, in_all);
    return out.counts();
}

} // namespace
} // namespace net_terms

smt_counts_t write_net_run_obligations(std::ostream& os, const petri_net_t& net, const net_witness_t& w,
                                       const smt_stop_t& stop)
{
    return net_terms::write_run(os, net, w, stop);
}

smt_counts_t write_net_certificate_obligations(std::ostream& os, const petri_net_t& net, const net_certificate_t& c,
                                               const smt_stop_t& stop)
{
    return net_terms::write_certificate(os, net, c, stop);
}

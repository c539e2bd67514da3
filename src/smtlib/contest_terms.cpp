/*
 * Builds the strings that describe markings, steps, formulas and weighted sums in SMT-LIB. A
 * marking is passed around as a function from place number to term, so the same formula code
 * serves a run's current counts and free variables alike. Runs start in initial_run and advance
 * through fire, which changes run_terms_t as it writes.
 */
#include "smtlib/contest_terms.h"

namespace contest_terms {

using net_terms::num;

run_terms_t initial_run(const counts_t& m0)
{
    run_terms_t r;
    for (const std::uint64_t v : m0)
        r.at.push_back(num(v));
    return r;
}

terms_t terms_of(const run_terms_t& r)
{
    // Reads `r` at each call, so a function taken before a step gives the counts after it once
    // fire has returned.
    return [&r](unsigned p) { return r.at[p]; };
}

void fire(smt_writer& out, run_terms_t& r, const petri_transition_t& t)
{
    const net_terms::rule_terms_t rt = net_terms::rule_terms(t, terms_of(r));
    for (const std::string& f : rt.fires)
        out.assert_that(f);
    ++r.steps;
    // New names are collected first and stored only after the loop, so r.at holds the counts
    // before the step throughout it. If step 2 changes place 5, r2_5 is declared and then becomes
    // its term.
    std::vector<std::pair<unsigned, std::string>> next;
    for (const auto& [p, term] : rt.next) {
        if (term == r.at[p])
            continue; // a guard alone: the count stays
        const std::string v = "r" + num(r.steps) + "_" + num(p);
        out.declare(v);
        out.assert_that(smt_op("=", v, term));
        next.emplace_back(p, v);
    }
    for (const auto& [p, v] : next)
        r.at[p] = v;
}

// Each place read is recorded, so build the formula first, then call declare, then assert it. The
// function holds `this`, so the object must stay in place while it is used.
terms_t marking_vars_t::terms()
{
    return [this](unsigned p) {
        named.insert(p);
        return net_terms::m_var(p);
    };
}

void marking_vars_t::declare(smt_writer& out) const
{
    for (const unsigned p : named) {
        out.declare(net_terms::m_var(p));
        out.assert_that(smt_op(">=", net_terms::m_var(p), "0"));
    }
}

std::string enabled_term(const petri_transition_t& t, const terms_t& m)
{
    return smt_and(net_terms::rule_terms(t, m).fires);
}

std::string tokens_term(const std::vector<unsigned>& places, const terms_t& m)
{
    std::vector<std::string> terms;
    for (const unsigned p : places)
        terms.push_back(m(p));
    return smt_sum(terms);
}

namespace {

std::string sum_term(const mcc_sum_t& s, const terms_t& m)
{
    std::vector<std::string> terms;
    for (const unsigned p : s.places)
        terms.push_back(m(p));
    // A zero constant is dropped unless there are no places, where it supplies the "0" that the
    // sum needs.
    if (s.constant != 0 || terms.empty())
        terms.push_back(num(s.constant));
    return smt_sum(terms);
}

std::vector<std::string> children_terms(const petri_net_t& net, const mcc_formula_t& f, const terms_t& m)
{
    std::vector<std::string> out;
    for (const mcc_formula_t& c : f.children)
        out.push_back(formula_term(net, c, m));
    return out;
}

} // namespace

std::string formula_term(const petri_net_t& net, const mcc_formula_t& f, const terms_t& m)
{
    switch (f.kind) {
    case mcc_kind_t::truth:
        return "true";
    case mcc_kind_t::falsity:
        return "false";
    case mcc_kind_t::conjunction:
        return smt_and(children_terms(net, f, m));
    case mcc_kind_t::disjunction:
        return smt_or(children_terms(net, f, m));
    case mcc_kind_t::negation:
        return smt_not(formula_term(net, f.children.front(), m));
    case mcc_kind_t::integer_le:
        return smt_op("<=", sum_term(f.left, m), sum_term(f.right, m));
    case mcc_kind_t::fireable: {
        std::vector<std::string> enabled;
        for (const unsigned t : f.transitions)
            enabled.push_back(enabled_term(net.transitions[t], m));
        return smt_or(enabled);
    }
    }
    return "false";
}

std::string gain_term(const petri_transition_t& t, const std::vector<std::string>& y)
{
    std::vector<std::string> terms;
    // Only the constant part of an update counts. With y = "a" on a place losing 2 and "b" on one
    // gaining 1, the terms are -2 times a and 1 times b.
    for (const petri_update_t& u : t.updates)
        if (u.constant != 0 && !y[u.place].empty())
            terms.push_back(smt_scaled(u.constant, y[u.place]));
    return terms.empty() ? "" : smt_sum(terms);
}

} // namespace contest_terms

/*
 * Builds the SMT-LIB text for markings, rule firings and upward closures. A marking is passed as a
 * function from place to term, so the same code serves obligation variables and the parameters of
 * a closure. rule_terms turns a rule into firing conditions and result terms, and next_terms makes
 * those a marking again, fit for covers or upward_fun::holds.
 */
#include "smtlib/net_terms.h"

#include <algorithm>
#include <set>

namespace net_terms {

std::string num(std::uint64_t v)
{
    return std::to_string(v);
}

std::string m_var(unsigned p)
{
    return "m" + num(p);
}

rule_terms_t rule_terms(const petri_transition_t& r, const terms_t& m)
{
    rule_terms_t out;
    for (const petri_atom_t& g : r.guards)
        out.fires.push_back(smt_op(">=", m(g.place), num(g.count)));
    std::map<unsigned, std::string> added;
    for (const petri_update_t& u : r.updates) {
        if (u.constant < 0)
            out.fires.push_back(smt_op(">=", m(u.place), smt_int(-u.constant)));
        added[u.place] = u.constant == 0 ? m(u.place) : smt_op("+", m(u.place), smt_int(u.constant));
    }
    const auto added_of = [&](unsigned p) { return added.count(p) ? added.at(p) : m(p); };
    for (const petri_update_t& u : r.updates)
        for (const unsigned y : u.sources) {
            out.next.try_emplace(y, added_of(y));
            out.next.try_emplace(u.place, added_of(u.place));
        }
    for (const auto& [p, term] : added)
        out.next.try_emplace(p, term);
    // Each move takes the source's amount after the constants, not the partly moved value in next,
    // so all moves act at once. With 3 tokens on place 0 and 2 on place 1, each the other's
    // source, place 0 gets 3 + 2 - 3 = 2 and place 1 gets 2 - 2 + 3 = 3: a swap.
    for (const petri_update_t& u : r.updates)
        for (const unsigned y : u.sources) {
            out.next[y] = smt_op("-", out.next[y], added_of(y));
            out.next[u.place] = smt_op("+", out.next[u.place], added_of(y));
        }
    // Guarded places are listed even when unchanged, so a caller walking next sees every place the
    // rule depends on.
    for (const petri_atom_t& g : r.guards)
        out.next.try_emplace(g.place, m(g.place));
    return out;
}

terms_t next_terms(const rule_terms_t& r, const terms_t& m)
{
    // The result refers to r and m instead of copying them, so both must outlive it.
    return [&r, m](unsigned p) {
        const auto it = r.next.find(p);
        return it == r.next.end() ? m(p) : it->second;
    };
}

std::string rule_name(const petri_transition_t& r)
{
    return "the rule at line " + num(r.line);
}

std::string initial(const petri_net_t& net, const terms_t& m)
{
    std::vector<std::string> f;
    for (const petri_init_t& i : net.init)
        f.push_back(smt_op(i.at_least ? ">=" : "=", m(i.place), num(i.count)));
    return smt_and(f);
}

std::string covers(const marking_t& x, const terms_t& m)
{
    std::vector<std::string> f;
    for (std::size_t p = 0; p < x.size(); ++p)
        if (x[p] != 0)
            f.push_back(smt_op(">=", m(static_cast<unsigned>(p)), num(x[p])));
    return smt_and(f);
}

upward_fun::upward_fun(smt_writer& w, const std::string& name, const std::vector<const marking_t*>& markings)
    : name_(name)
{
    std::set<unsigned> places;
    for (const marking_t* x : markings)
        for (std::size_t p = 0; p < x->size(); ++p)
            if ((*x)[p] != 0)
                places.insert(static_cast<unsigned>(p));
    // The set yields ascending places, which the binary search in reads depends on, and this order
    // also fixes the arguments in holds. Markings (2, 0, 0) and (0, 0, 1) give parameters x0 and
    // x2 and the body (or (>= x0 2) (>= x2 1)).
    params_.assign(places.begin(), places.end());
    std::vector<std::string> cases, names;
    const auto param = [](unsigned p) { return "x" + num(p); };
    for (const marking_t* x : markings)
        cases.push_back(covers(*x, param));
    for (const unsigned p : params_)
        names.push_back(param(p));
    w.definition(name_, smt_define(name_, names, smt_or(cases)));
}

std::string upward_fun::holds(const terms_t& m) const
{
    std::vector<std::string> args;
    for (const unsigned p : params_)
        args.push_back(m(p));
    return smt_call(name_, args);
}

bool upward_fun::reads(const petri_transition_t& r) const
{
    // Guards are not looked at, since testing a place leaves its tokens as they are.
    const auto has = [this](unsigned p) { return std::binary_search(params_.begin(), params_.end(), p); };
    for (const petri_update_t& u : r.updates) {
        if (has(u.place))
            return true;
        for (const unsigned y : u.sources)
            if (has(y))
                return true;
    }
    return false;
}

} // namespace net_terms

/*
 * Checks, by exact arithmetic alone, a certificate that no reachable marking of a net meets a set
 * of linear constraints. trap_refutation_error first gets the initial marking, then combines all
 * weights into one weight per place and one bound, then checks the traps against that marking.
 * Last it checks that no transition raises the weighted sum and that the sum starts below the
 * bound. Each helper returns an empty string for success or the reason for refusal, and the first
 * reason ends the check.
 */
#include "netcert/trap_refutation_check.h"

#include <map>

namespace {

typedef __int128 wide_t;

// Exact sums and products: false on overflow.
bool add_to(wide_t& into, wide_t v) { return !__builtin_add_overflow(into, v, &into); }
// After a false return the sum in `into` is not to be used: a failed addition stores the wrapped
// value there.
bool add_product(wide_t& into, wide_t a, wide_t b)
{
    wide_t p = 0;
    return !__builtin_mul_overflow(a, b, &p) && add_to(into, p);
}

// Per place of a transition: what it needs before and leaves after.
struct arc_t {
    std::int64_t before = 0, after = 0;
};

// The need is the larger of guard and decrement: guard 1 with constant -2 gives before 2, after 0;
// guard 3 with constant -1 gives before 3, after 2. Origins are not looked at, since
// initial_marking has refused nets that have them.
std::map<unsigned, arc_t> arcs_of(const petri_transition_t& t)
{
    // Several guards on one place combine to their maximum, while constants add up.
    std::map<unsigned, std::int64_t> guard, constant;
    for (const petri_atom_t& g : t.guards)
        guard[g.place] = std::max<std::int64_t>(guard[g.place], g.count);
    for (const petri_update_t& u : t.updates)
        constant[u.place] += u.constant;
    std::map<unsigned, arc_t> arcs;
    for (const auto& [p, g] : guard)
        arcs[p].before = g;
    for (const auto& [p, k] : constant)
        arcs[p].before = std::max(arcs[p].before, -k);
    for (auto& [p, a] : arcs)
        a.after = a.before + (constant.count(p) ? constant[p] : 0);
    return arcs;
}

std::string initial_marking(const petri_net_t& net, std::vector<std::int64_t>& m0)
{
    for (const petri_transition_t& t : net.transitions)
        for (const petri_update_t& u : t.updates)
            if (!u.sources.empty())
                return "the net moves tokens between places (transfers): no state equation";
    // -1 stands for "no value yet", which lets the loop below spot a second entry for a place and
    // the last loop a missing one.
    m0.assign(net.places.size(), -1);
    for (const petri_init_t& e : net.init) {
        if (e.place >= net.places.size() || e.at_least || m0[e.place] >= 0)
            return "the initial value of a place is not one exact number";
        m0[e.place] = e.count;
    }
    for (std::size_t p = 0; p < m0.size(); ++p)
        if (m0[p] < 0)
            return "place " + std::to_string(p) + " has no initial value";
    return "";
}

// Checks that the trap holds a token at the start and that no transition can take its last one.
// `after` counts what remains when a transition fires with the fewest tokens it needs; with more
// tokens, more remain.
std::string trap_error(const petri_net_t& net, const std::vector<unsigned>& trap, const std::vector<std::int64_t>& m0)
{
    if (trap.empty())
        return "an empty trap";
    std::vector<char> in(net.places.size(), 0);
    bool marked = false;
    for (std::size_t i = 0; i < trap.size(); ++i) {
        if (trap[i] >= net.places.size() || (i > 0 && trap[i - 1] >= trap[i]))
            return "a trap's places are not distinct places of the net in ascending order";
        in[trap[i]] = 1;
        marked = marked || m0[trap[i]] > 0;
    }
    if (!marked)
        return "a trap is not marked initially";
    for (std::size_t t = 0; t < net.transitions.size(); ++t) {
        bool takes = false, leaves = false;
        for (const auto& [p, a] : arcs_of(net.transitions[t]))
            if (in[p]) {
                // For trap {p, q} and a transition moving one token from p to q, p has before 1
                // and after 0, but q has after 1, so the trap stays marked.
                takes = takes || a.before > 0;
                leaves = leaves || a.after > 0;
            }
        if (takes && !leaves)
            return "transition " + std::to_string(t) + " takes from a trap and puts nothing back";
    }
    return "";
}

// y = u + sum z_i c_i + sum w_Q 1_Q, and z . b + sum w_Q.
std::string weights(const petri_net_t& net, const std::vector<net_linear_constraint_t>& constraints,
                    const trap_refutation_certificate_t& c, std::vector<wide_t>& y, wide_t& zb)
{
    // A place may be listed more than once in the weights or terms; its contributions add up.
    y.assign(net.places.size(), 0);
    zb = 0;
    for (const auto& [p, u] : c.place_weights)
        if (p >= net.places.size() || u < 0 || !add_to(y[p], u))
            return "a place weight is negative or names no place";
    if (c.constraint_weights.size() != constraints.size())
        return "not one weight per constraint";
    for (std::size_t i = 0; i < constraints.size(); ++i) {
        // A negative weight would turn the constraint's inequality around, so only the
        // coefficients may be negative.
        const std::int64_t z = c.constraint_weights[i];
        if (z < 0 || !add_product(zb, z, constraints[i].bound))
            return "a constraint weight is negative (or a sum overflows)";
        for (const auto& [p, a] : constraints[i].terms)
            if (p >= net.places.size() || !add_product(y[p], z, a))
                return "a constraint names no place (or a sum overflows)";
    }
    if (c.trap_weights.size() != c.traps.size())
        return "not one weight per trap";
    // A trap counts as the constraint that its places together hold at least 1 token, hence its
    // weight goes once into the bound and once into each of its places.
    for (std::size_t i = 0; i < c.traps.size(); ++i) {
        if (c.trap_weights[i] < 0 || !add_to(zb, c.trap_weights[i]))
            return "a trap weight is negative";
        for (const unsigned p : c.traps[i])
            if (p >= net.places.size() || !add_to(y[p], c.trap_weights[i]))
                return "a trap names no place (or a sum overflows)";
    }
    return "";
}

} // namespace

std::string trap_refutation_error(const petri_net_t& net, const std::vector<net_linear_constraint_t>& constraints,
                                  const trap_refutation_certificate_t& c)
{
    std::vector<std::int64_t> m0;
    if (std::string e = initial_marking(net, m0); !e.empty())
        return e;
    std::vector<wide_t> y;
    wide_t zb = 0;
    if (std::string e = weights(net, constraints, c, y, zb); !e.empty())
        return e;
    for (const std::vector<unsigned>& trap : c.traps)
        if (std::string e = trap_error(net, trap, m0); !e.empty())
            return e;
    // With y = (2, 1), a transition moving one token from the first place to the second gains -2 +
    // 1 = -1, which is allowed; the reverse gains 1 and is refused.
    for (std::size_t t = 0; t < net.transitions.size(); ++t) {
        wide_t gain = 0;
        for (const petri_update_t& u : net.transitions[t].updates)
            if (!add_product(gain, y[u.place], u.constant))
                return "a sum overflows";
        if (gain > 0)
            return "transition " + std::to_string(t) + " raises the weighted sum";
    }
    wide_t start = 0;
    for (std::size_t p = 0; p < m0.size(); ++p)
        if (!add_product(start, y[p], m0[p]))
            return "a sum overflows";
    // The inequality must be strict, as a marking could meet an equal bound. Example: m0 = (1, 0),
    // one transition moving the token across, constraint -p - q >= 0 and trap {p, q}, both of
    // weight 1. Then y = (0, 0), start is 0 and zb is 0 + 1 = 1, so the certificate holds.
    if (!(zb > start))
        return "the constraints' weighted bound does not exceed the initial marking's weight";
    return "";
}

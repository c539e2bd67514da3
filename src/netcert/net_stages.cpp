/*
 * Checks a chain of narrowing stages against the rules of a net, then tells for a given target
 * which stage excludes it. check_stages passes one narrowing_t through the stages in order; each
 * is checked with the facts of those before it and adds its own once all rules have passed.
 * stage_ruling_out compares targets with the bounds recorded on the way, so it relies on a
 * check_stages that returned an empty string. Forms and transitions share one rule index.
 */
#include "netcert/net_stages.h"

namespace {

typedef __int128 big_t;

// std::to_string has no overload for this type. Digits come out lowest first and go in front: -42
// gives "2", then "42", then the sign.
std::string int_text(big_t v)
{
    if (v == 0)
        return "0";
    const bool negative = v < 0;
    std::string s;
    // Negating in the unsigned type keeps the least value well defined, as big_t cannot hold its
    // positive counterpart.
    for (unsigned __int128 u = negative ? -static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v); u;
         u /= 10)
        s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(u % 10)));
    return negative ? "-" + s : s;
}

// What the earlier stages established about runs to a target.
struct narrowing_t {
    std::vector<char> allowed;            // per rule: it may fire
    std::vector<std::vector<char>> fixed; // per rule and touched place: it holds exactly what the rule needs
    std::vector<char> empty;              // per place: never marked
};

std::string rule_at(const petri_transition_t& r) { return "the rule at line " + std::to_string(r.line); }

// Whether the rule needs a token in a place known empty (it never fires).
bool needs_empty(const rule_form_t& form, const std::vector<char>& empty)
{
    for (const rule_place_t& x : form.places)
        if (x.need > 0 && empty[x.place])
            return true;
    return false;
}

// Works by induction over a run: the named places start empty, and while all of them are empty, no
// rule that can fire puts a token into one. `n` changes only when the whole stage holds.
std::string check_unmarked(const petri_net_t& net, const std::vector<rule_form_t>& forms, const net_stage_t& st,
                           narrowing_t& n)
{
    const exact_init_t init = exact_init(net);
    // The places are assumed empty together, so a rule that needs a token in one of them to fill
    // another is skipped below.
    std::vector<char> empty = n.empty;
    for (const unsigned p : st.unmarked) {
        if (p >= net.places.size())
            return "an unmarked place is outside the net";
        if (!init.exact[p] || init.count[p] != 0)
            return "\"" + net.places[p] + "\" is named unmarked but may start with tokens";
        empty[p] = 1;
    }
    for (std::size_t r = 0; r < forms.size(); ++r) {
        if (!n.allowed[r] || needs_empty(forms[r], empty))
            continue;
        const std::vector<rule_place_t>& v = forms[r].places;
        for (std::size_t i = 0; i < v.size(); ++i) {
            const rule_place_t& x = v[i];
            if (!empty[x.dest])
                continue;
            // The tokens x puts into its destination, which starts empty:
            // its own when it stays (then it is the destination itself).
            const bool known = empty[x.place] || n.fixed[r][i];
            if (!known)
                return rule_at(net.transitions[r]) + " may move tokens from \"" + net.places[x.place] + "\" into \"" +
                       net.places[x.dest] + "\", which is named unmarked";
            // A rule's need covers its decrement, so no share is negative and each can be judged
            // alone. With exactly 2 tokens held, constant -2 leaves 0 and passes, while -1 leaves
            // 1 and is refused.
            const big_t held = empty[x.place] ? 0 : static_cast<big_t>(x.need);
            if (held + x.constant > 0)
                return rule_at(net.transitions[r]) + " puts tokens into \"" + net.places[x.dest] +
                       "\", which is named unmarked";
        }
    }
    for (std::size_t r = 0; r < forms.size(); ++r)
        if (needs_empty(forms[r], empty))
            n.allowed[r] = 0;
    n.empty = std::move(empty);
    return {};
}

// Bounds the change each allowed rule can make to the weighted sum. Once none can raise it, a step
// that lowers it can never be made up for, so whatever lowers it is excluded afterwards.
std::string check_weights(const petri_net_t& net, const std::vector<rule_form_t>& forms, const net_stage_t& st,
                          narrowing_t& n, big_t& initial)
{
    const exact_init_t init = exact_init(net);
    if (st.y.size() != net.places.size())
        return "the weights do not fit the net";
    initial = 0;
    for (std::size_t p = 0; p < st.y.size(); ++p) {
        if (st.y[p] == 0 || n.empty[p])
            continue;
        if (!init.exact[p])
            return "\"" + net.places[p] + "\" is weighed but may start with any number of tokens";
        initial += static_cast<big_t>(st.y[p]) * init.count[p];
    }
    // Findings wait here until every rule has passed: they rest on no rule raising the sum, so
    // using them earlier would be circular.
    std::vector<char> lowers(forms.size(), 0);
    std::vector<std::vector<char>> pinned(forms.size());
    for (std::size_t r = 0; r < forms.size(); ++r) {
        if (!n.allowed[r])
            continue;
        const std::vector<rule_place_t>& v = forms[r].places;
        pinned[r].assign(v.size(), 0);
        // Example: a place of weight 3, need 2 and constant -1 that moves to weight 1 has
        // per_token -2 and adds -2 * 2 + 1 * -1 = -5: weight 6 before, 1 after.
        big_t change = 0;
        for (std::size_t i = 0; i < v.size(); ++i) {
            const rule_place_t& x = v[i];
            const big_t per_token = static_cast<big_t>(st.y[x.dest]) - static_cast<big_t>(st.y[x.place]);
            // A free place may hold more than the rule needs, so a gain per token would leave the
            // change without an upper limit.
            const bool free = !n.empty[x.place] && !n.fixed[r][i];
            if (free && per_token > 0)
                return rule_at(net.transitions[r]) + " moves the tokens of \"" + net.places[x.place] + "\" to \"" +
                       net.places[x.dest] + "\", which weighs more";
            // At its largest the change takes the fewest tokens the rule allows.
            change += per_token * static_cast<big_t>(n.empty[x.place] ? 0 : x.need) +
                      static_cast<big_t>(st.y[x.dest]) * x.constant;
            pinned[r][i] = free && per_token < 0;
        }
        if (change > 0)
            return rule_at(net.transitions[r]) + " raises the weighted sum by " + int_text(change);
        lowers[r] = change < 0;
    }
    for (std::size_t r = 0; r < forms.size(); ++r) {
        if (lowers[r])
            n.allowed[r] = 0;
        for (std::size_t i = 0; i < pinned[r].size(); ++i)
            n.fixed[r][i] = n.fixed[r][i] || pinned[r][i];
    }
    return {};
}

} // namespace

// Stops at the first stage that fails; `bounds` then holds only the stages before it.
std::string check_stages(const petri_net_t& net, const std::vector<rule_form_t>& forms,
                         const std::vector<net_stage_t>& stages, stage_bounds_t& bounds)
{
    narrowing_t n;
    n.allowed.assign(forms.size(), 1);
    n.fixed.resize(forms.size());
    for (std::size_t r = 0; r < forms.size(); ++r)
        n.fixed[r].assign(forms[r].places.size(), 0);
    n.empty.assign(net.places.size(), 0);
    bounds.clear();
    for (std::size_t k = 0; k < stages.size(); ++k) {
        const net_stage_t& st = stages[k];
        stage_bound_t b;
        b.weights = st.weights;
        const std::string why =
            st.weights ? check_weights(net, forms, st, n, b.initial) : check_unmarked(net, forms, st, n);
        if (!why.empty())
            return "stage " + std::to_string(k + 1) + ": " + why;
        if (st.weights)
            b.y = st.y;
        else
            b.empty = n.empty;
        bounds.push_back(std::move(b));
    }
    return {};
}

std::string stage_ruling_out(const stage_bounds_t& bounds, const marking_t& target, std::size_t& stage)
{
    for (std::size_t k = 0; k < bounds.size(); ++k) {
        const stage_bound_t& b = bounds[k];
        stage = k;
        if (!b.weights) {
            for (std::size_t p = 0; p < target.size(); ++p)
                if (target[p] > 0 && b.empty[p])
                    return {};
            continue;
        }
        // With weights (1, 2) and initial weight 3, target (0, 2) weighs 4 and is ruled out, (1,
        // 1) weighs 3 and goes on, and (1, 0) weighs 1 and ends the search, because later stages
        // build on facts that need a weight of at least 3.
        big_t at = 0;
        for (std::size_t p = 0; p < target.size(); ++p)
            at += static_cast<big_t>(b.y[p]) * target[p];
        if (at > b.initial)
            return {};
        if (at < b.initial)
            return "stage " + std::to_string(k + 1) + " weighs it " + int_text(at) +
                   ", below the initial markings (" + int_text(b.initial) + ")";
    }
    return "no stage rules it out";
}

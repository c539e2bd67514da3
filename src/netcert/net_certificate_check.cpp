/*
 * Checks a certificate against a net by computing on markings, and converts certificates between
 * place names and place indices. check_net_certificate() resolves the names, lets check_groups()
 * confirm the ruled markings, gathers basis and ruled markings in one marking_set, and then tests
 * the target cones and closure under the rules against that set. Helpers return an empty string
 * for success and otherwise the reason, which callers extend with the position in the certificate.
 * A stop_poll_t passed along counts the work, so a long check can be ended.
 */
#include "netcert/net_certificate_check.h"

#include "netcert/marking_set.h"

#include <unordered_map>

namespace {

typedef std::unordered_map<std::string, unsigned> place_index_t;

// Turns named counts into a vector with one entry per place, 0 where the text is silent: for
// places a, b, c the text "b=2" gives [0, 2, 0]. A name given twice would keep its last count, so
// the text must name each place once. After an error `m` is only partly filled.
std::string resolve_counts(const petri_net_t& net, const place_index_t& index, const place_counts_t& text,
                           marking_t& m)
{
    m.assign(net.places.size(), 0);
    for (const auto& [name, count] : text) {
        const auto it = index.find(name);
        if (it == index.end())
            return "unknown place \"" + name + "\"";
        m[it->second] = count;
    }
    return {};
}

// Fills just the half of the stage that its kind uses: `y` for weights, `unmarked` otherwise.
std::string resolve_stage(const petri_net_t& net, const place_index_t& index, const net_stage_text_t& text,
                          net_stage_t& st)
{
    st.weights = text.weights;
    if (text.weights)
        return resolve_counts(net, index, text.weighed, st.y);
    for (const std::string& name : text.unmarked) {
        const auto it = index.find(name);
        if (it == index.end())
            return "unknown place \"" + name + "\"";
        st.unmarked.push_back(it->second);
    }
    return {};
}

// Every group's stages hold and rule out each of its markings.
std::string check_groups(const petri_net_t& net, const std::vector<rule_form_t>& forms,
                         const net_certificate_markings_t& c, stop_poll_t& poll)
{
    for (std::size_t g = 0; g < c.ruled.size(); ++g) {
        const std::string group = "ruled group " + std::to_string(g + 1) + ": ";
        // Each stage goes through every rule.
        poll.tick(1 + c.ruled[g].stages.size() * forms.size());
        // check_stages() fills the bounds once per group, and each marking of the group is then
        // tested against them; a group whose stages fail gets no further.
        stage_bounds_t bounds;
        if (std::string why = check_stages(net, forms, c.ruled[g].stages, bounds); !why.empty())
            return group + why;
        for (const marking_t& m : c.ruled[g].markings) {
            poll.tick(1 + bounds.size() * m.size() / 64);
            std::size_t stage = 0;
            if (std::string why = stage_ruling_out(bounds, m, stage); !why.empty())
                return group + "the marking " + net_marking_text(net, m) + " is not ruled out: " + why;
        }
    }
    return {};
}

// Every minimal predecessor of every basis marking lies above the set.
std::string check_closure(const petri_net_t& net, const std::vector<rule_form_t>& forms,
                          const std::vector<marking_t>& basis, const marking_set& closure, stop_poll_t& poll)
{
    // The rules by the places they touch: a rule that touches no place a
    // basis marking b marks leads above b only from above b.
    std::vector<std::vector<unsigned>> touching(net.places.size());
    // touching[p] lists the rules that touch place p, so the loop below visits just the rules that
    // matter for the places b marks.
    for (unsigned r = 0; r < forms.size(); ++r)
        for (const rule_place_t& x : forms[r].places)
            touching[x.place].push_back(r);
    // Keeps a rule that touches several marked places from being listed twice. The array is shared
    // by all basis markings, so its flags must be back at 0 before the next one.
    std::vector<char> seen(forms.size(), 0);
    std::vector<unsigned> rules;
    std::vector<marking_t> preds;
    for (const marking_t& b : basis) {
        poll.tick(1 + b.size() / 64);
        rules.clear();
        for (std::size_t p = 0; p < b.size(); ++p)
            for (const unsigned r : touching[p])
                if (b[p] != 0 && !seen[r]) {
                    seen[r] = 1;
                    rules.push_back(r);
                }
        for (const unsigned r : rules) {
            // Clears just the flags that were set, which is cheaper than resetting the whole array
            // for each basis marking. An early return may leave flags set, but then the array is
            // gone too.
            seen[r] = 0;
            const petri_transition_t& rule = net.transitions[r];
            // A false result means the limit was exceeded, so `preds` cannot be relied on to be
            // complete and the certificate is refused rather than checked in part.
            if (!rule_predecessors(forms[r], b, preds, net_predecessor_limit))
                return "more than " + std::to_string(net_predecessor_limit) + " markings lead above " +
                       net_marking_text(net, b) + " by the rule at line " + std::to_string(rule.line);
            poll.tick(preds.size() * (1 + b.size() / 64));
            for (const marking_t& m : preds) {
                // Looking above the set goes through it (most entries by
                // their bits alone).
                poll.tick(1 + closure.size() / 16);
                // Replays the rule forwards, independently of the backward computation. A
                // predecessor from which the rule cannot fire, or whose successor is not above b,
                // points to an error in this program, hence "internal".
                const std::optional<marking_t> next = fire_rule(rule, m);
                if (!next || !marking_below(b, *next))
                    return "internal: the predecessor " + net_marking_text(net, m) + " of " +
                           net_marking_text(net, b) + " by the rule at line " + std::to_string(rule.line) +
                           " does not lead above it";
                // The set tested includes the ruled markings, though the outer loop runs over the
                // basis alone. For a rule that moves one token from p to q and b = "q=1", the
                // predecessor is "p=1": it passes if the set holds "p=1" or the empty marking, and
                // fails if it holds just "q=1".
                if (!closure.below(m))
                    return "not closed under the rules: the rule at line " + std::to_string(rule.line) +
                           " leads from " + net_marking_text(net, m) + " above " + net_marking_text(net, b) +
                           ", and " + net_marking_text(net, m) + " lies above no basis or ruled marking";
            }
        }
    }
    return {};
}

} // namespace

// `out` is emptied first and filled as names resolve, so it is to be used only when the result is
// empty. Positions in messages count from 1, as a reader of the certificate would.
std::string resolve_net_certificate(const petri_net_t& net, const net_certificate_t& c,
                                    net_certificate_markings_t& out)
{
    place_index_t index;
    for (unsigned p = 0; p < net.places.size(); ++p)
        index.emplace(net.places[p], p);
    out = {};
    for (std::size_t i = 0; i < c.basis.size(); ++i) {
        out.basis.emplace_back();
        if (std::string e = resolve_counts(net, index, c.basis[i], out.basis.back()); !e.empty())
            return "basis marking " + std::to_string(i + 1) + ": " + e;
    }
    for (std::size_t g = 0; g < c.ruled.size(); ++g) {
        net_certificate_markings_t::group_t group;
        const std::string at = "ruled group " + std::to_string(g + 1) + ": ";
        for (const net_stage_text_t& text : c.ruled[g].stages) {
            group.stages.emplace_back();
            if (std::string e = resolve_stage(net, index, text, group.stages.back()); !e.empty())
                return at + e;
        }
        for (const place_counts_t& text : c.ruled[g].markings) {
            group.markings.emplace_back();
            if (std::string e = resolve_counts(net, index, text, group.markings.back()); !e.empty())
                return at + e;
        }
        // The group joins `out` once all its stages and markings have resolved.
        out.ruled.push_back(std::move(group));
    }
    return {};
}

// The way back from resolve_counts(): zeros are left out, so [0, 2, 0] over a, b, c gives b with
// 2. The order is that of the net's places, not of any certificate text. Weights go through it as
// well.
place_counts_t marking_counts(const petri_net_t& net, const marking_t& m)
{
    place_counts_t out;
    for (std::size_t p = 0; p < m.size(); ++p)
        if (m[p] != 0)
            out.emplace_back(net.places[p], m[p]);
    return out;
}

// Meant for messages: [1, 0, 3] over a, b, c reads "a=1 c=3", and a marking without tokens reads
// "(empty)" so that the sentence around it still makes sense.
std::string net_marking_text(const petri_net_t& net, const marking_t& m)
{
    std::string out;
    for (const auto& [name, count] : marking_counts(net, m))
        out += (out.empty() ? "" : " ") + name + "=" + std::to_string(count);
    return out.empty() ? "(empty)" : out;
}

// Undoes resolve_net_certificate() up to order and zeros: places in markings and weights follow
// the net's order, while unmarked places keep the order of the stage.
net_certificate_t net_certificate_text(const petri_net_t& net, const net_certificate_markings_t& c)
{
    net_certificate_t out;
    for (const marking_t& b : c.basis)
        out.basis.push_back(marking_counts(net, b));
    for (const net_certificate_markings_t::group_t& g : c.ruled) {
        net_ruled_text_t text;
        for (const net_stage_t& st : g.stages) {
            net_stage_text_t s;
            s.weights = st.weights;
            if (st.weights)
                s.weighed = marking_counts(net, st.y);
            for (const unsigned p : st.unmarked)
                s.unmarked.push_back(net.places[p]);
            text.stages.push_back(std::move(s));
        }
        for (const marking_t& m : g.markings)
            text.markings.push_back(marking_counts(net, m));
        out.ruled.push_back(std::move(text));
    }
    return out;
}

std::string check_net_certificate(const petri_net_t& net, const net_certificate_t& text, const stop_fn_t& stop)
{
    stop_poll_t poll(stop);
    net_certificate_markings_t c;
    if (std::string e = resolve_net_certificate(net, text, c); !e.empty())
        return e;
    // forms[r] belongs to net.transitions[r]; check_closure() uses one index for both, so no rule
    // may be skipped here.
    std::vector<rule_form_t> forms;
    for (const petri_transition_t& r : net.transitions)
        forms.push_back(rule_form(r));
    // Must succeed before the ruled markings enter the set below, which treats them as markings
    // that no run covers.
    if (std::string e = check_groups(net, forms, c, poll); !e.empty())
        return e;
    marking_set closure;
    for (const marking_t& b : c.basis) {
        poll.tick(1 + b.size() / 64);
        // Asked of basis markings alone; for ruled markings, the stages checked above take this
        // part.
        if (below_some_initial(net, b))
            return "the basis marking " + net_marking_text(net, b) + " lies below an initial marking";
        closure.add(b);
    }
    // The set must be complete before the cones and the closure are tested, since either may rest
    // on a ruled marking.
    for (const auto& g : c.ruled)
        for (const marking_t& m : g.markings)
            closure.add(m);
    // Testing the least marking is enough: whatever lies above it also lies above the entry found
    // below it, so the whole cone is in the set.
    for (const petri_cone_t& cone : net.cones) {
        poll.tick(1 + closure.size() / 16);
        if (const marking_t t = cone_marking(net.places.size(), cone); !closure.below(t))
            return "the target cone at line " + std::to_string(cone.line) + " (" + net_marking_text(net, t) +
                   ") lies above no basis or ruled marking";
    }
    // With an empty basis this has nothing to follow, and the answer rests on the groups and the
    // cones.
    return check_closure(net, forms, c.basis, closure, poll);
}

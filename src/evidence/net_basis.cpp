/*
 * Grows a set of markings backwards until each predecessor is covered by a basis or ruled marking,
 * or a status other than `found` ends the work. Seeds and cone markings enter through admit, and
 * expand then feeds it the predecessors of one basis marking at a time. Basis and ruled markings
 * share one closure for the coverage test, but only basis markings are followed further. Callers
 * test covered before they call admit, which does not test it itself.
 */
#include "evidence/net_basis.h"

#include "netcert/marking_set.h"

#include <algorithm>
#include <numeric>

namespace {

class net_closure
{
public:
    net_closure(const petri_net_t& net, const net_rule_out_t& rule_out) : net_(net), rule_out_(rule_out)
    {
        // forms_ keeps the order of net.transitions, so one index names a rule in both and in
        // touching_.
        for (const petri_transition_t& r : net.transitions)
            forms_.push_back(rule_form(r));
        touching_.resize(net.places.size());
        for (unsigned r = 0; r < forms_.size(); ++r)
            for (const rule_place_t& x : forms_[r].places)
                touching_[x.place].push_back(r);
    }

    bool covered(const marking_t& m) const { return closure_.below(m); }

    // Puts an uncovered marking into a group or the basis.
    net_basis_outcome_t::status_t admit(const marking_t& m, bool may_rule_out)
    {
        // This test comes before the others, so a marking below an initial one ends the closure
        // and is neither ruled out nor added.
        if (below_some_initial(net_, m))
            return net_basis_outcome_t::initial;
        if (may_rule_out && ruled_out(m))
            return net_basis_outcome_t::found;
        // Only basis markings count towards the limit; ruled ones do not.
        if (out_.basis.size() >= net_basis_limit)
            return net_basis_outcome_t::too_large;
        out_.basis.push_back(m);
        closure_.add(m);
        return net_basis_outcome_t::found;
    }

    // Follows every rule backwards from basis marking i.
    net_basis_outcome_t::status_t expand(std::size_t i)
    {
        // This is a copy because admit may append to out_.basis and move its elements while b is
        // still in use.
        const marking_t b = out_.basis[i];
        std::vector<unsigned> rules;
        for (std::size_t p = 0; p < b.size(); ++p)
            if (b[p] != 0)
                rules.insert(rules.end(), touching_[p].begin(), touching_[p].end());
        // Several marked places can list the same rule: if places 2 and 5 both list rule 7, it is
        // still followed only once.
        std::sort(rules.begin(), rules.end());
        rules.erase(std::unique(rules.begin(), rules.end()), rules.end());
        for (const unsigned r : rules) {
            if (!rule_predecessors(forms_[r], b, preds_, net_predecessor_limit))
                return net_basis_outcome_t::too_large;
            // Coverage is tested afresh for each predecessor, since one admitted earlier in this
            // loop may already cover the next.
            for (const marking_t& m : preds_)
                if (!covered(m))
                    if (const auto status = admit(m, true); status != net_basis_outcome_t::found)
                        return status;
        }
        return net_basis_outcome_t::found;
    }

    std::size_t basis_size() const { return out_.basis.size(); }
    net_certificate_markings_t take() { return std::move(out_); }

private:
    bool ruled_out(const marking_t& m)
    {
        std::size_t stage = 0;
        for (std::size_t g = bounds_.size(); g-- > 0;)
            if (stage_ruling_out(bounds_[g], m, stage).empty()) {
                add_ruled(g, m);
                return true;
            }
        std::optional<std::vector<net_stage_t>> stages = rule_out_ ? rule_out_(m) : std::nullopt;
        stage_bounds_t bounds;
        // The offered stages are checked before use. The order matters: check_stages fills the
        // bounds that stage_ruling_out then reads. On any failure the marking is left for the
        // basis.
        if (!stages || !check_stages(net_, forms_, *stages, bounds).empty() ||
            !stage_ruling_out(bounds, m, stage).empty())
            return false;
        // ruled and bounds_ grow together, so g names the same group in both.
        out_.ruled.push_back({std::move(*stages), {}});
        bounds_.push_back(std::move(bounds));
        add_ruled(out_.ruled.size() - 1, m);
        return true;
    }

    void add_ruled(std::size_t g, const marking_t& m)
    {
        out_.ruled[g].markings.push_back(m);
        closure_.add(m);
    }

    const petri_net_t& net_;
    const net_rule_out_t& rule_out_;
    std::vector<rule_form_t> forms_;
    std::vector<std::vector<unsigned>> touching_; // rules by the places they touch
    std::vector<stage_bounds_t> bounds_;          // per ruled group
    net_certificate_markings_t out_;
    marking_set closure_; // the basis and the ruled markings
    std::vector<marking_t> preds_;
};

std::uint64_t tokens(const marking_t& m) { return std::accumulate(m.begin(), m.end(), std::uint64_t{0}); }

} // namespace

net_basis_outcome_t net_basis_certificate(const petri_net_t& net, const std::vector<marking_t>& seeds,
                                          const net_rule_out_t& rule_out, const std::function<bool()>& stop)
{
    net_closure c(net, rule_out);
    net_basis_outcome_t out;
    // The seeds, smallest first, as an antichain; then the cones.
    std::vector<marking_t> sorted = seeds;
    // A smaller marking has to come first to cover a larger one: (1,0) before (2,0) keeps just the
    // first, while the reverse order would keep both.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const marking_t& a, const marking_t& b) { return tokens(a) < tokens(b); });
    // Seeds are never offered for ruling out, unlike the cone markings below; they join the basis
    // unless covered.
    for (const marking_t& s : sorted)
        if (!c.covered(s))
            if (out.status = c.admit(s, false); out.status != net_basis_outcome_t::found)
                return out;
    for (const petri_cone_t& cone : net.cones)
        if (const marking_t t = cone_marking(net.places.size(), cone); !c.covered(t))
            if (out.status = c.admit(t, true); out.status != net_basis_outcome_t::found)
                return out;
    // expand appends to the basis, so the size is read again on each pass, and the loop ends once
    // every basis marking has been followed. `stop` is called without a check and must hold a
    // callable.
    for (std::size_t i = 0; i < c.basis_size(); ++i) {
        if (stop()) {
            out.status = net_basis_outcome_t::stopped;
            return out;
        }
        if (out.status = c.expand(i); out.status != net_basis_outcome_t::found)
            return out;
    }
    out.certificate = c.take();
    return out;
}

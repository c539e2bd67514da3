/*
 * Lifts place weights from a reduced net to the original by undoing the reduction steps from last
 * to first on one dense vector. Undoing an agglomeration computes the missing place's weight, and
 * undoing dead transitions raises weights of empty places. The scaled input is then subtracted to
 * leave the added part, and weights_hold checks the result against the original net before it is
 * returned.
 */
#include "reduce/carry_weights.h"

#include "reduce/transition_arcs.h"

#include <algorithm>
#include <limits>

namespace {

typedef __int128 wide_t;
const wide_t wide_limit = static_cast<wide_t>(std::numeric_limits<std::int64_t>::max());
const unsigned repair_passes = 8;

// Weights under construction, with the factor they have been scaled by so far. `fits` stays false
// once a checked number leaves 64 bits, which ends the undoing; the 128-bit type leaves room to
// notice that.
struct dense_t {
    std::vector<wide_t> y; // per original place
    wide_t factor = 1;
    bool fits = true;
    void scale(wide_t k)
    {
        for (wide_t& v : y) {
            v *= k;
            fits = fits && v <= wide_limit && v >= -wide_limit;
        }
        factor *= k;
        fits = fits && factor <= wide_limit;
    }
};

wide_t weigh(const std::vector<wide_t>& y, const arcs_t& a)
{
    wide_t sum = 0;
    for (const auto& [p, w] : a)
        sum += y[p] * w;
    return sum;
}

void undo_agglomeration(dense_t& d, const reduce_step_t& s)
{
    // Starts from a real output rather than 0 because the maximum may be negative, so `outputs`
    // must not be empty.
    wide_t most = weigh(d.y, s.outputs.front());
    for (const arcs_t& post : s.outputs)
        most = std::max(most, weigh(d.y, post));
    // Scaling everything keeps the division exact: with most 3 and weight 2, all weights and the
    // factor double, most becomes 6 and the place weighs 3.
    if (most % s.weight != 0) {
        d.scale(s.weight);
        most *= s.weight;
    }
    d.y[s.place] = most / s.weight;
}

// Rounds up only for a >= 0 and b > 0, which holds at its one call.
wide_t ceil_div(wide_t a, wide_t b) { return (a + b - 1) / b; }

// Raises empty places until every dead column weighs at most 0.
bool undo_dead(dense_t& d, const reduce_step_t& s)
{
    std::vector<char> empty(d.y.size(), 0);
    for (const unsigned p : s.empty_places)
        empty[p] = 1;
    // Raising a place can push a column that puts tokens there above 0 again, so the columns are
    // gone through repeatedly, up to the limit.
    for (unsigned pass = 0; pass < repair_passes; ++pass) {
        bool all_hold = true;
        for (const arcs_t& column : s.columns) {
            const wide_t excess = weigh(d.y, column);
            if (excess <= 0)
                continue;
            all_hold = false;
            const std::pair<unsigned, std::int64_t>* best = nullptr;
            // The entry taking the most tokens needs the smallest raise: an excess of 7 with an
            // entry of -2 raises the place by 4, and the column then weighs -1.
            for (const auto& e : column)
                if (empty[e.first] && e.second < 0 && (!best || e.second < best->second))
                    best = &e;
            if (!best)
                return false;
            d.y[best->first] += ceil_div(excess, -best->second);
            d.fits = d.fits && d.y[best->first] <= wide_limit;
        }
        if (all_hold)
            return true;
    }
    // The last pass may have repaired the final column without a pass to confirm it.
    for (const arcs_t& column : s.columns)
        if (weigh(d.y, column) > 0)
            return false;
    return true;
}

} // namespace

std::optional<carried_weights_t> carry_weights(const petri_net_t& original, const reduction_t& r,
                                               const weights_t& reduced_weights)
{
    dense_t d;
    d.y.assign(original.places.size(), 0);
    for (const auto& [p, w] : reduced_weights) {
        if (p >= r.place_origin.size())
            return std::nullopt;
        d.y[r.place_origin[p]] = w;
    }
    for (auto s = r.steps.rbegin(); s != r.steps.rend() && d.fits; ++s) {
        if (s->kind == reduce_step_t::agglomerated)
            undo_agglomeration(d, *s);
        else if (!undo_dead(d, *s))
            return std::nullopt;
    }
    if (!d.fits)
        return std::nullopt;
    carried_weights_t c;
    c.factor = static_cast<std::int64_t>(d.factor);
    weights_t y;
    std::vector<wide_t> base(original.places.size(), 0);
    for (const auto& [p, w] : reduced_weights) {
        base[r.place_origin[p]] = static_cast<wide_t>(w) * d.factor;
        y.emplace_back(r.place_origin[p], w);
    }
    for (unsigned p = 0; p < original.places.size(); ++p) {
        // What exceeds the scaled input is the added part. A place whose carried weight came out
        // negative cannot be expressed this way and ends the attempt.
        const wide_t a = d.y[p] - base[p];
        if (a < 0 || a > wide_limit)
            return std::nullopt;
        if (a > 0)
            c.added.emplace_back(p, static_cast<std::int64_t>(a));
    }
    // Reduced order need not be the original's order, and weights_t is ascending by place.
    std::sort(y.begin(), y.end());
    if (!weights_hold(original, y, c))
        return std::nullopt;
    return c;
}

bool weights_hold(const petri_net_t& original, const weights_t& y, const carried_weights_t& c)
{
    if (c.factor < 1)
        return false;
    std::vector<wide_t> dense(original.places.size(), 0);
    for (const auto& [p, w] : y) {
        if (p >= dense.size())
            return false;
        dense[p] = static_cast<wide_t>(w) * c.factor;
    }
    // -1 marks a place without an exact initial count, so added weight is accepted only where the
    // count is known to be 0.
    std::vector<wide_t> m0(original.places.size(), -1);
    for (const petri_init_t& i : original.init)
        m0[i.place] = i.at_least ? -1 : i.count;
    for (const auto& [p, a] : c.added) {
        if (p >= dense.size() || a < 0 || m0[p] != 0)
            return false;
        dense[p] += a;
    }
    for (const petri_transition_t& t : original.transitions) {
        const std::optional<pt_arcs_t> arcs = transition_arcs(t);
        if (!arcs || weigh(dense, arcs_change(*arcs)) > 0)
            return false;
    }
    return true;
}

/*
 * Replays a certificate stage by stage against one target's demand and reports whether it ends by
 * ruling the target out. The state is a relax_replay_t: columns only leave its allowed set and
 * places only join its never-marked set, so each stage is judged under what the earlier ones
 * proved. start_replay must come first, and apply_stage then takes the stages in order;
 * certificate_rules_out does both.
 */
#include "relax/relax_certificate.h"

namespace {

typedef __int128 wide_t;

bool apply_unmarked(const relax_net_t& net, const relax_stage_t& stage, relax_replay_t& r)
{
    // The set joins earlier never-marked places with this stage's and is tested as a whole: a
    // column that feeds one of its places passes if it needs a token in another.
    std::vector<char> empty = r.never_marked;
    for (unsigned p : stage.places) {
        if (p >= net.places)
            return false;
        empty[p] = 1;
    }
    for (unsigned p : net.initial_marked)
        if (empty[p])
            return false;
    for (unsigned c = 0; c < net.columns.size(); ++c) {
        if (!r.allowed[c])
            continue;
        bool feeds = false, needs = false;
        for (const relax_entry_t& e : net.effect(c))
            feeds = feeds || (e.coef > 0 && empty[e.place]);
        for (unsigned p : net.inputs(c))
            needs = needs || empty[p];
        if (feeds && !needs)
            return false;
    }
    for (unsigned c = 0; c < net.columns.size(); ++c)
        for (unsigned p : net.inputs(c))
            if (empty[p])
                r.allowed[c] = 0;
    r.never_marked = std::move(empty);
    return true;
}

// y . v over a dense vector, exactly.
wide_t weigh(const std::vector<std::int64_t>& y, const std::vector<std::int64_t>& v)
{
    wide_t sum = 0;
    for (std::size_t p = 0; p < v.size(); ++p)
        sum += wide_t(y[p]) * v[p];
    return sum;
}

bool apply_invariant(const relax_net_t& net, const std::vector<std::int64_t>& demand, const relax_stage_t& stage,
                     relax_replay_t& r)
{
    std::vector<std::int64_t> y(net.places, 0);
    for (const auto& [p, w] : stage.weights) {
        // Since accepted weights are positive, a nonzero y[p] means the place was already listed,
        // and the duplicate is refused.
        if (p >= net.places || w <= 0 || y[p] != 0)
            return false;
        y[p] = w;
    }
    std::vector<char> decreasing(net.columns.size(), 0);
    for (unsigned c = 0; c < net.columns.size(); ++c) {
        if (!r.allowed[c])
            continue;
        wide_t delta = 0;
        for (const relax_entry_t& e : net.effect(c))
            delta += wide_t(y[e.place]) * e.coef;
        if (delta > 0)
            return false;
        decreasing[c] = delta < 0;
    }
    const wide_t at_initial = weigh(y, initial_marking(net));
    const wide_t at_target = weigh(y, demand);
    // Dropping decreasing columns relies on this test. With initial weight 2, a target weighing 1
    // is refused, one weighing 2 only narrows the columns, and one weighing 3 is ruled out.
    if (at_target < at_initial)
        return false;
    for (unsigned c = 0; c < net.columns.size(); ++c) {
        if (!decreasing[c])
            continue;
        // The amount column is looked for directly after its move, so this depends on the net's
        // column order. It leaves even if its own change is 0.
        r.allowed[c] = 0;
        // A broadcast that never fires moves no amount either.
        if (net.columns[c].role == column_role_t::move && c + 1 < net.columns.size() &&
            net.columns[c + 1].role == column_role_t::amount && net.columns[c + 1].move == net.columns[c].move)
            r.allowed[c + 1] = 0;
    }
    r.ruled_out = at_target > at_initial;
    return true;
}

} // namespace

relax_replay_t start_replay(const relax_net_t& net)
{
    relax_replay_t r;
    r.allowed.assign(net.columns.size(), 1);
    r.never_marked.assign(net.places, 0);
    return r;
}

bool apply_stage(const relax_net_t& net, const std::vector<std::int64_t>& demand, const relax_stage_t& stage,
                 relax_replay_t& replay)
{
    // Nothing may follow the stage that rules the target out, so a certificate with further stages
    // is rejected.
    if (replay.ruled_out)
        return false;
    // The stage works on a copy because it can fail after changing part of its state.
    relax_replay_t next = replay;
    const bool ok = stage.kind == relax_stage_t::unmarked ? apply_unmarked(net, stage, next)
                                                          : apply_invariant(net, demand, stage, next);
    if (ok)
        replay = std::move(next);
    return ok;
}

bool certificate_rules_out(const relax_net_t& net, const relax_target_t& target, const relax_certificate_t& cert)
{
    const std::vector<std::int64_t> demand = target_demand(net, target);
    relax_replay_t r = start_replay(net);
    for (const relax_stage_t& s : cert.stages)
        if (!apply_stage(net, demand, s, r))
            return false;
    // Stages that all hold are not enough: an empty certificate, or one that only narrows, gives
    // false.
    return r.ruled_out;
}

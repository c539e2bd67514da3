/*
 * Converts the net to a working form, runs the enabled rules over it in rounds until a round
 * changes nothing or the work runs out, and converts the result back. Each rule reports how many
 * times it acted; that number decides whether another round follows and whether the index must be
 * rebuilt. A net that cannot be converted comes back through identity_reduction with the reason.
 */
#include "reduce/reduce.h"

#include "reduce/constant_places.h"
#include "reduce/dead_transitions.h"
#include "reduce/duplicate_transitions.h"
#include "reduce/neutral_transitions.h"
#include "reduce/parallel_places.h"
#include "reduce/post_agglomeration.h"
#include "reduce/pre_agglomeration.h"
#include "reduce/unread_places.h"
#include "reduce/work_net_convert.h"

namespace {

typedef unsigned (*rule_fn_t)(work_net_t&);

// The rules in the order a round applies them: the cheap removals first,
// the agglomerations last, on what they left.
const rule_fn_t rule_fns[rule_count] = {
    remove_dead_transitions,      remove_constant_places,       remove_unread_places,
    remove_neutral_transitions,   remove_duplicate_transitions, remove_parallel_places,
    agglomerate_places,           pre_agglomerate_places,
};

// One rule applied once, its effect added to its counts. Returns whether
// it changed the net.
bool apply_rule(work_net_t& net, unsigned rule, bool& indexed, rule_stats_t& stats)
{
    // The index is built only when a rule is about to run on a net changed since the last build,
    // so rules that find nothing share one index.
    if (!indexed) {
        index_net(net);
        indexed = true;
    }
    const net_size_t before = size_of(net);
    const unsigned acted = rule_fns[rule](net);
    // A rule must return 0 only if it left the net as it was: the index is then kept and the round
    // does not count as changed.
    if (acted == 0)
        return false;
    const net_size_t after = size_of(net);
    stats.applications += acted;
    stats.places_removed += before.places - after.places;
    stats.transitions_removed += before.transitions - after.transitions;
    stats.arcs_removed += before.arcs - after.arcs;
    indexed = false;
    return true;
}

bool out_of_work(const work_net_t& net, const reduce_options_t& options)
{
    // The stop function is optional, and is not asked once the work limit is reached.
    return net.work >= options.work_limit || (options.stop && options.stop());
}

} // namespace

reduce_visible_t all_visible(const petri_net_t& net)
{
    reduce_visible_t v;
    for (unsigned p = 0; p < net.places.size(); ++p)
        v.places.push_back(p);
    for (unsigned t = 0; t < net.transitions.size(); ++t)
        v.transitions.push_back(t);
    return v;
}

reduction_t reduce_net(const petri_net_t& net, const reduce_visible_t& visible, const reduce_options_t& options)
{
    std::string refusal;
    std::optional<work_net_t> work = work_net_of(net, visible, refusal);
    if (!work)
        return identity_reduction(net, visible, refusal);
    std::vector<rule_stats_t> stats = empty_rule_stats();
    unsigned rounds = 0;
    bool stopped = false, changed = true, indexed = false;
    // The last round of a complete run is the one that finds nothing: a net that changes only in
    // the first round ends with rounds = 2.
    while (changed && !stopped) {
        changed = false;
        ++rounds;
        for (unsigned rule = 0; rule < rule_count && !stopped; ++rule) {
            // A rules vector shorter than rule_count leaves the rules past its end switched on.
            if (rule < options.rules.size() && !options.rules[rule])
                continue;
            stopped = out_of_work(*work, options);
            if (!stopped && apply_rule(*work, rule, indexed, stats[rule]))
                changed = true;
        }
    }
    reduction_t r = reduction_of(net, *work, visible);
    r.stats = std::move(stats);
    r.rounds = rounds;
    r.stopped = stopped;
    return r;
}

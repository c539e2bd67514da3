/*
 * Searches backwards from the target, slice by slice, for a state below an initial one, and turns
 * such a hit into a forward run. Each slice pops the nearest waiting index, computes that state's
 * predecessors and lets admit decide which are kept, queued and tested for a hit. Entries are
 * appended and never erased: the queue, the per-shared-state lists and the parent links refer to
 * them by index, so a superseded entry is only marked dead. The problem and the transitions are
 * borrowed and must outlive the search.
 */
#include "evidence/backward_fixpoint.h"

#include "evidence/concrete_step.h"
#include "evidence/locals.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

backward_fixpoint::backward_fixpoint(const tts_system_t& sys, const witness_problem_t& p, const path_region* region,
                                     std::vector<global_state_t> seeds, std::function<bool()> stop)
    : p_(p), region_(region), seeds_(std::move(seeds)), stop_(std::move(stop))
{
    for (const tts_transition_t& t : sys.transitions)
        into_shared_[t.s2].push_back(&t);
}

backward_fixpoint::status_t backward_fixpoint::step(unsigned budget)
{
    if (!started_) {
        started_ = true;
        if (start())
            return status_t::hit;
    }
    // Popped entries that are already dead count against the budget too.
    for (unsigned n = 0; n < budget && !work_.empty() && !stopped_; ++n) {
        const std::size_t i = work_.top().second;
        work_.pop();
        if (expand(i))
            return status_t::hit;
    }
    // A stop can cut an expansion short with the queue already empty, so an empty queue alone does
    // not prove the fixpoint.
    return work_.empty() && !stopped_ ? status_t::done : status_t::running;
}

bool backward_fixpoint::stopping()
{
    // The counter advances once per predecessor, so stop_ is called on the 4096th, the 8192nd and
    // so on.
    if (!stopped_ && stop_ && ++polled_ % 4096 == 0 && stop_())
        stopped_ = true;
    return stopped_;
}

std::vector<global_state_t> backward_fixpoint::basis() const
{
    std::vector<global_state_t> out;
    for (const entry_t& e : entries_)
        if (e.alive)
            out.push_back(e.state);
    std::sort(out.begin(), out.end(), state_less{});
    return out;
}

// Keeps the target and the seeds; true on a hit.
bool backward_fixpoint::start()
{
    if (admit(p_.target, no_entry, nullptr))
        return true;
    for (const global_state_t& seed : seeds_)
        if (admit(seed, no_entry, nullptr))
            return true;
    return false;
}

// Keeps the predecessors of entry `i`; true on a hit.
bool backward_fixpoint::expand(std::size_t i)
{
    if (!entries_[i].alive)
        return false; // a smaller kept state covers its predecessors
    const auto in = into_shared_.find(entries_[i].state.shared);
    if (in == into_shared_.end())
        return false;
    for (const tts_transition_t* t : in->second) {
        // The entry is looked up by index each round because admit may grow entries_ and move its
        // elements.
        minimal_predecessors(*t, entries_[i].state, preds_);
        for (const global_state_t& u : preds_) {
            if (stopping())
                return false;
            if (admit(u, i, t))
                return true;
        }
    }
    return false;
}

// Keeps `u` unless a kept state lies below it; drops the kept states above
// it. True when it lies below an initial state (then `hit_index` names it).
bool backward_fixpoint::admit(const global_state_t& u, std::size_t parent, const tts_transition_t* via)
{
    if (region_ && !region_->contains(u))
        return false;
    std::vector<kept_t>& kept = kept_[u.shared];
    const std::uint64_t sig = locals_signature(u.locals);
    // A bit set in the kept signature but missing from sig (011 against 001) rules inclusion out
    // before the costlier comparison of locals. An equal state counts as below, so duplicates end
    // here.
    for (const kept_t& k : kept)
        if ((k.signature & ~sig) == 0 && locals_within(entries_[k.index].state.locals, u.locals))
            return false;
    std::erase_if(kept, [&](const kept_t& k) {
        if ((sig & ~k.signature) != 0 || !locals_within(u.locals, entries_[k.index].state.locals))
            return false;
        // The dead entry stays in the queue until expand skips it, and chains through it remain
        // usable.
        entries_[k.index].alive = false;
        return true;
    });
    entries_.push_back({u, parent, via, true});
    const std::size_t id = entries_.size() - 1;
    kept.push_back({id, sig});
    work_.push({distance(u), id});
    if (!below_initial(u, p_))
        return false;
    hit_index = id;
    return true;
}

// Threads outside the initial local, and one more off the initial shared
// state: 0 exactly for states below the parameterized start.
std::size_t backward_fixpoint::distance(const global_state_t& u) const
{
    // With five threads, three of them at the initial local, and another shared state, this gives
    // 5 - 3 + 1 = 3.
    return u.locals.size() - u.locals.count(p_.i_local) + (u.shared != p_.i_shared ? 1 : 0);
}

witness_t backward_counterexample(const backward_fixpoint& search, std::size_t first, const witness_problem_t& p)
{
    witness_t w;
    w.problem = p;
    w.verdict = witness_verdict_t::unsafe;
    const global_state_t& low = search.at(first).state;
    w.threads = p.single ? 1 : static_cast<unsigned>(low.locals.size());
    w.start = {p.i_shared, {}};
    w.start.locals.add(p.i_local, w.threads);
    global_state_t current = w.start;
    // Parents lead towards the target, so following them from the hit yields the steps in forward
    // order.
    for (std::size_t i = first; search.at(i).parent != backward_fixpoint::no_entry; i = search.at(i).parent) {
        const tts_transition_t& t = *search.at(i).via;
        std::optional<global_state_t> next = concrete_successor(t, current);
        if (!next)
            throw std::logic_error("evidence search: line " + std::to_string(t.line) + " is not enabled in " +
                                   state_text(current));
        current = std::move(*next);
        w.steps.push_back({t.line, transition_text(t), current});
    }
    return w;
}

/*
 * Searches concrete states breadth first, in rounds that restart with a larger thread cap. step
 * takes nodes in the order they were stored, tests each against the target and only then expands
 * it; at_ is the boundary between visited and waiting nodes. nodes_ keeps parent indices for
 * rebuilding the run, while seen_ drops repeats within the round. The system and the problem are
 * held by reference and must outlive the explorer.
 */
#include "evidence/forward_explorer.h"

#include "evidence/concrete_step.h"
#include "evidence/locals.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace {

constexpr std::size_t no_parent = std::numeric_limits<std::size_t>::max();

} // namespace

std::size_t forward_explorer::state_hash::operator()(const global_state_t& s) const
{
    std::uint64_t h = s.shared;
    for (const thread_count_t& e : s.locals) {
        h = (h ^ e.local) * 0x100000001b3ULL;
        h = (h ^ e.count) * 0x100000001b3ULL;
    }
    return static_cast<std::size_t>(h ^ (h >> 31));
}

forward_explorer::forward_explorer(const tts_system_t& sys, const witness_problem_t& p, std::function<bool()> stop)
    : sys_(sys), p_(p), stop_(std::move(stop))
{
    start_round();
}

bool forward_explorer::step(unsigned budget)
{
    for (unsigned n = 0; n < budget && !stopped_; ++n) {
        if (at_ == nodes_.size()) {
            // With a single start and no successor dropped by the cap, a larger cap would add
            // nothing. at_ stays at the end, so later calls return false here too.
            if (p_.single && !cap_hit_)
                return false; // the single start's whole state space is explored
            ++round_;
            start_round();
        }
        const std::size_t i = at_++;
        if (covers(nodes_[i].state))
            return found(i);
        expand(i);
    }
    return false;
}

void forward_explorer::start_round()
{
    const std::size_t threads = p_.single ? 1 : round_;
    // A single start in round 2 with a target of 3 threads gets a cap of 1 + 2 + 3 = 6.
    cap_ = threads + round_ + p_.target.locals.size();
    cap_hit_ = false;
    nodes_.clear();
    seen_.clear();
    global_state_t start{p_.i_shared, {}};
    start.locals.add(p_.i_local, threads);
    nodes_.push_back({std::move(start), no_parent, nullptr});
    seen_.emplace(nodes_[0].state, 0);
    at_ = 0;
}

// Stores the successors of node `i` not seen in this round and within the
// round's thread cap.
void forward_explorer::expand(std::size_t i)
{
    for (const tts_transition_t& t : sys_.transitions) {
        if (stop_ && ++polled_ % 4096 == 0 && stop_()) {
            stopped_ = true;
            return;
        }
        std::optional<global_state_t> next = concrete_successor(t, nodes_[i].state);
        if (!next)
            continue;
        if (next->locals.size() > cap_) {
            cap_hit_ = true;
            continue;
        }
        // The size is read before the push, so it is the index the new node gets. `via` points
        // into sys_.transitions, which must not be changed during the search.
        if (seen_.emplace(*next, nodes_.size()).second)
            nodes_.push_back({std::move(*next), i, &t});
    }
}

bool forward_explorer::covers(const global_state_t& s) const
{
    return s.shared == p_.target.shared && locals_within(p_.target.locals, s.locals);
}

bool forward_explorer::found(std::size_t i)
{
    run_ = {};
    run_.problem = p_;
    run_.verdict = witness_verdict_t::unsafe;
    run_.start = nodes_[0].state;
    run_.threads = static_cast<unsigned>(run_.start.locals.size());
    // The walk goes from the covering node back to the start, which is no step itself, so the
    // steps come out last first.
    for (; nodes_[i].parent != no_parent; i = nodes_[i].parent)
        run_.steps.push_back({nodes_[i].via->line, transition_text(*nodes_[i].via), nodes_[i].state});
    std::reverse(run_.steps.begin(), run_.steps.end());
    return true;
}

std::optional<witness_t> explore_forward(const tts_system_t& sys, const witness_problem_t& problem, std::size_t budget)
{
    forward_explorer forward(sys, problem);
    // The budget is rounded up to whole batches: 300 allows two calls, up to 512 expansions.
    for (std::size_t spent = 0; spent < budget; spent += 256)
        if (forward.step(256))
            return forward.run();
    return std::nullopt;
}

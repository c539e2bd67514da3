#include "kestrel/evidence.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <queue>
#include <stdexcept>
#include <unordered_map>

namespace {

constexpr std::size_t no_entry = std::numeric_limits<std::size_t>::max();

struct entry_t {
    global_state_t state;
    std::size_t parent;        // the state this one leads to, no_entry for the target
    const tts_transition_t* via;
    bool alive;                // false once a smaller state was kept
};

// Locals as a sorted vector: `a` within `b` as multisets.
bool within(const std::vector<unsigned>& a, const std::vector<unsigned>& b)
{
    return a.size() <= b.size() && std::includes(b.begin(), b.end(), a.begin(), a.end());
}

std::size_t count_of(const std::vector<unsigned>& v, unsigned x)
{
    const auto range = std::equal_range(v.begin(), v.end(), x);
    return static_cast<std::size_t>(range.second - range.first);
}

// Locals `v` with `n` copies of `from` moved to `to`.
std::vector<unsigned> moved(std::vector<unsigned> v, unsigned from, unsigned to, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        v.erase(std::lower_bound(v.begin(), v.end(), from));
        v.insert(std::upper_bound(v.begin(), v.end(), to), to);
    }
    return v;
}

// Minimal states from which `t` leads to a state covering `target_state`.
void predecessors_into(const tts_transition_t& t, const global_state_t& target_state,
                       std::vector<global_state_t>& out)
{
    out.clear();
    const std::vector<unsigned>& v = target_state.locals;
    std::vector<unsigned> base = v;
    auto add = [&](unsigned l) { base.insert(std::upper_bound(base.begin(), base.end(), l), l); };
    auto drop = [&](unsigned l) {
        const auto it = std::lower_bound(base.begin(), base.end(), l);
        if (it != base.end() && *it == l)
            base.erase(it);
    };
    switch (t.kind) {
    case move_kind_t::thread: // the moving thread came from l1; it may supply an l2
        drop(t.l2);
        add(t.l1);
        out.push_back({t.s1, base});
        break;
    case move_kind_t::spawn: // the new thread may supply an l2; the parent sits in l1
        drop(t.l2);
        if (!std::binary_search(base.begin(), base.end(), t.l1))
            add(t.l1);
        out.push_back({t.s1, base});
        break;
    case move_kind_t::broadcast:
        if (t.l1 == t.l2) {
            out.push_back({t.s1, base});
            break;
        }
        if (std::binary_search(v.begin(), v.end(), t.l1))
            break; // nobody stays in l1 after the broadcast
        for (std::size_t j = 0, m = count_of(v, t.l2); j <= m; ++j)
            out.push_back({t.s1, moved(v, t.l2, t.l1, j)});
        break;
    }
}

bool below_initial(const global_state_t& s, const witness_problem_t& p)
{
    if (s.shared != p.i_shared || (p.single && s.locals.size() > 1))
        return false;
    return std::all_of(s.locals.begin(), s.locals.end(), [&](unsigned l) { return l == p.i_local; });
}

// The states a run along the forward path can pass (see search_evidence):
// for each path state, its shared state with a bound per local, none for
// its unbounded locals and for the locals that a loop it lies in grows (the
// loop from the ancestor a later state was accelerated against, up to that
// state, repeats as often as the run needs).
class path_region
{
public:
    path_region(const std::vector<path_state_t>& path, const tts_system_t& sys)
    {
        std::vector<std::vector<unsigned>> open(path.size()); // unbounded locals per path state
        for (std::size_t j = 0; j < path.size(); ++j)
            open[j] = path[j].unbounded;
        for (std::size_t i = 0; i < path.size(); ++i) {
            const int a = path[i].accel_from;
            if (a < 0 || static_cast<std::size_t>(a) >= i)
                continue;
            std::vector<unsigned> grown;
            std::set_difference(path[i].unbounded.begin(), path[i].unbounded.end(), path[a].unbounded.begin(),
                                path[a].unbounded.end(), std::back_inserter(grown));
            for (std::size_t j = static_cast<std::size_t>(a); j < i; ++j) {
                std::vector<unsigned> merged;
                std::set_union(open[j].begin(), open[j].end(), grown.begin(), grown.end(), std::back_inserter(merged));
                open[j] = std::move(merged);
            }
        }
        for (std::size_t j = 0; j < path.size(); ++j) {
            if (path[j].shared >= sys.S)
                continue;
            box_t box{{}, {}};
            for (unsigned l : open[j])
                if (l < sys.L)
                    box.unbounded.push_back(l);
            for (unsigned l : path[j].bounded)
                if (l < sys.L && !std::binary_search(box.unbounded.begin(), box.unbounded.end(), l))
                    box.bounded.push_back(l);
            boxes_[path[j].shared].push_back(std::move(box));
        }
    }

    bool contains(const global_state_t& u) const
    {
        const auto at = boxes_.find(u.shared);
        if (at == boxes_.end())
            return true; // a shared state the path only passes through
        for (const box_t& box : at->second)
            if (fits(u.locals, box))
                return true;
        return false;
    }

private:
    struct box_t {
        std::vector<unsigned> unbounded; // ascending
        std::vector<unsigned> bounded;   // ascending, with repeats: the most threads per other local
    };

    static bool fits(const std::vector<unsigned>& locals, const box_t& box)
    {
        for (std::size_t i = 0; i < locals.size();) {
            const unsigned l = locals[i];
            const std::size_t n = count_of(locals, l);
            if (!std::binary_search(box.unbounded.begin(), box.unbounded.end(), l) && n > count_of(box.bounded, l))
                return false;
            i += n;
        }
        return true;
    }

    std::unordered_map<unsigned, std::vector<box_t>> boxes_;
};

class backward_fixpoint
{
public:
    // With a region, only states inside it are kept. Seeds are kept from
    // the start besides the target.
    backward_fixpoint(const tts_system_t& sys, const witness_problem_t& p, const path_region* region = nullptr,
                      std::vector<global_state_t> seeds = {})
        : p_(p), region_(region), seeds_(std::move(seeds))
    {
        for (const tts_transition_t& t : sys.transitions)
            into_shared_[t.s2].push_back(&t);
    }

    // Expands up to `budget` waiting states. Returns `running` while states
    // wait, `hit` once a kept state lies below an initial state (`hit_index`
    // names it), `done` at the fixpoint.
    enum class status_t { running, hit, done };
    status_t step(unsigned budget)
    {
        if (!started_) {
            started_ = true;
            if (admit(p_.target, no_entry, nullptr))
                return status_t::hit;
            for (const global_state_t& seed : seeds_)
                if (admit(seed, no_entry, nullptr))
                    return status_t::hit;
        }
        for (unsigned n = 0; n < budget && !work_.empty(); ++n) {
            const std::size_t i = work_.top().second;
            work_.pop();
            if (!entries_[i].alive)
                continue; // a smaller kept state covers its predecessors
            const auto in = into_shared_.find(entries_[i].state.shared);
            if (in == into_shared_.end())
                continue;
            for (const tts_transition_t* t : in->second) {
                predecessors_into(*t, entries_[i].state, preds_);
                for (const global_state_t& u : preds_)
                    if (admit(u, i, t))
                        return status_t::hit;
            }
        }
        return work_.empty() ? status_t::done : status_t::running;
    }

    std::size_t hit_index = no_entry;

    std::vector<global_state_t> basis() const
    {
        std::vector<global_state_t> out;
        for (const entry_t& e : entries_)
            if (e.alive)
                out.push_back(e.state);
        std::sort(out.begin(), out.end(), [](const global_state_t& a, const global_state_t& b) {
            return a.shared != b.shared ? a.shared < b.shared : a.locals < b.locals;
        });
        return out;
    }

    const entry_t& at(std::size_t i) const { return entries_[i]; }

private:
    // Keeps `u` unless a kept state lies below it; drops the kept states
    // above it. True when it lies below an initial state (then `hit_index`
    // names it).
    bool admit(const global_state_t& u, std::size_t parent, const tts_transition_t* via)
    {
        if (region_ && !region_->contains(u))
            return false;
        std::vector<std::size_t>& kept = kept_[u.shared];
        for (std::size_t k : kept)
            if (within(entries_[k].state.locals, u.locals))
                return false;
        std::erase_if(kept, [&](std::size_t k) {
            if (!within(u.locals, entries_[k].state.locals))
                return false;
            entries_[k].alive = false;
            return true;
        });
        entries_.push_back({u, parent, via, true});
        const std::size_t id = entries_.size() - 1;
        kept.push_back(id);
        work_.push({distance(u), id});
        if (!below_initial(u, p_))
            return false;
        hit_index = id;
        return true;
    }

    // Threads outside the initial local, and one more off the initial
    // shared state: 0 exactly for states below the parameterized start.
    std::size_t distance(const global_state_t& u) const
    {
        return u.locals.size() - count_of(u.locals, p_.i_local) + (u.shared != p_.i_shared ? 1 : 0);
    }

    const witness_problem_t& p_;
    const path_region* region_;
    std::vector<global_state_t> seeds_;
    std::unordered_map<unsigned, std::vector<const tts_transition_t*>> into_shared_;
    std::unordered_map<unsigned, std::vector<std::size_t>> kept_;
    std::vector<entry_t> entries_;
    // Waiting states, nearest to an initial state first (then oldest first):
    // any order reaches the same fixpoint, this one reaches a state below an
    // initial state sooner.
    typedef std::pair<std::size_t, std::size_t> waiting_t; // distance, index
    std::priority_queue<waiting_t, std::vector<waiting_t>, std::greater<waiting_t>> work_;
    std::vector<global_state_t> preds_;
    bool started_ = false;
};

// One step of a concrete run: `t` fired in `c`, or nothing when it is not
// enabled there.
std::optional<global_state_t> fire(const tts_transition_t& t, const global_state_t& c)
{
    if (c.shared != t.s1)
        return std::nullopt;
    if (t.kind != move_kind_t::broadcast && !std::binary_search(c.locals.begin(), c.locals.end(), t.l1))
        return std::nullopt;
    global_state_t d{t.s2, c.locals};
    auto& v = d.locals;
    switch (t.kind) {
    case move_kind_t::thread:
        v = moved(std::move(v), t.l1, t.l2, 1);
        break;
    case move_kind_t::spawn:
        v.insert(std::upper_bound(v.begin(), v.end(), t.l2), t.l2);
        break;
    case move_kind_t::broadcast:
        v = moved(std::move(v), t.l1, t.l2, count_of(v, t.l1));
        break;
    }
    return d;
}

// The run from the initial state through the chain that starts at `first`:
// each state of the chain covers the one before, so every step is enabled.
witness_t backward_counterexample(const backward_fixpoint& search, std::size_t first, const witness_problem_t& p)
{
    witness_t w;
    w.problem = p;
    w.verdict = witness_verdict_t::unsafe;
    const global_state_t& low = search.at(first).state;
    w.threads = p.single ? 1 : static_cast<unsigned>(low.locals.size());
    w.start = {p.i_shared, std::vector<unsigned>(w.threads, p.i_local)};
    global_state_t current = w.start;
    for (std::size_t i = first; search.at(i).parent != no_entry; i = search.at(i).parent) {
        const tts_transition_t& t = *search.at(i).via;
        std::optional<global_state_t> next = fire(t, current);
        if (!next)
            throw std::logic_error("evidence search: line " + std::to_string(t.line) + " is not enabled in " +
                                   state_text(current));
        current = std::move(*next);
        w.steps.push_back({t.line, transition_text(t), current});
    }
    return w;
}

struct state_hash {
    std::size_t operator()(const global_state_t& s) const
    {
        std::uint64_t h = s.shared;
        for (unsigned l : s.locals)
            h = (h ^ l) * 0x100000001b3ULL;
        return static_cast<std::size_t>(h ^ (h >> 31));
    }
};

// Breadth-first search over concrete states, for targets the engines found
// coverable: where the backward fixpoint drowns in minimal states (targets
// of many threads), a short run with few threads is often near. Round r
// starts from r threads (one when single) and keeps states of at most
// r + r + |target| threads, so every run is found in some round.
class forward_explorer
{
public:
    forward_explorer(const tts_system_t& sys, const witness_problem_t& p) : sys_(sys), p_(p) { start_round(); }

    // Expands up to `budget` states; true once a covering state is found.
    bool step(unsigned budget)
    {
        for (unsigned n = 0; n < budget; ++n) {
            if (at_ == nodes_.size()) {
                if (p_.single && !cap_hit_)
                    return false; // the single start's whole state space is explored
                ++round_;
                start_round();
            }
            const std::size_t i = at_++;
            if (covers(nodes_[i].state))
                return found(i);
            for (const tts_transition_t& t : sys_.transitions) {
                std::optional<global_state_t> next = fire(t, nodes_[i].state);
                if (!next)
                    continue;
                if (next->locals.size() > cap_) {
                    cap_hit_ = true;
                    continue;
                }
                if (seen_.emplace(*next, nodes_.size()).second)
                    nodes_.push_back({std::move(*next), i, &t});
            }
        }
        return false;
    }

    witness_t run() const { return run_; }

private:
    struct node_t {
        global_state_t state;
        std::size_t parent;
        const tts_transition_t* via;
    };

    void start_round()
    {
        const std::size_t threads = p_.single ? 1 : round_;
        cap_ = threads + round_ + p_.target.locals.size();
        cap_hit_ = false;
        nodes_.clear();
        seen_.clear();
        nodes_.push_back({{p_.i_shared, std::vector<unsigned>(threads, p_.i_local)}, no_entry, nullptr});
        seen_.emplace(nodes_[0].state, 0);
        at_ = 0;
    }

    bool covers(const global_state_t& s) const
    {
        return s.shared == p_.target.shared && within(p_.target.locals, s.locals);
    }

    bool found(std::size_t i)
    {
        run_ = {};
        run_.problem = p_;
        run_.verdict = witness_verdict_t::unsafe;
        run_.start = nodes_[0].state;
        run_.threads = static_cast<unsigned>(run_.start.locals.size());
        for (; nodes_[i].parent != no_entry; i = nodes_[i].parent)
            run_.steps.push_back({nodes_[i].via->line, transition_text(*nodes_[i].via), nodes_[i].state});
        std::reverse(run_.steps.begin(), run_.steps.end());
        return true;
    }

    const tts_system_t& sys_;
    const witness_problem_t& p_;
    std::size_t round_ = 0, cap_ = 0, at_ = 0;
    bool cap_hit_ = false;
    std::vector<node_t> nodes_;
    std::unordered_map<global_state_t, std::size_t, state_hash> seen_;
    witness_t run_;
};

// A state of the forward search with arbitrarily many threads in each
// unbounded local: below `b` when every state below `a` is.
bool omega_within(const path_state_t& a, const path_state_t& b)
{
    if (a.shared != b.shared || !std::includes(b.unbounded.begin(), b.unbounded.end(), a.unbounded.begin(),
                                               a.unbounded.end()))
        return false;
    for (std::size_t i = 0; i < a.bounded.size();) {
        const unsigned l = a.bounded[i];
        const std::size_t n = count_of(a.bounded, l);
        if (!std::binary_search(b.unbounded.begin(), b.unbounded.end(), l) && count_of(b.bounded, l) < n)
            return false;
        i += n;
    }
    return true;
}

// The largest successor of the states below `g` under `t`.
std::optional<path_state_t> omega_fire(const tts_transition_t& t, const path_state_t& g)
{
    if (g.shared != t.s1)
        return std::nullopt;
    const bool l1_unbounded = std::binary_search(g.unbounded.begin(), g.unbounded.end(), t.l1);
    const std::size_t l1_count = count_of(g.bounded, t.l1);
    path_state_t h{t.s2, g.bounded, g.unbounded, -1};
    auto unbounded = [&](unsigned l) { return std::binary_search(h.unbounded.begin(), h.unbounded.end(), l); };
    auto add = [&](unsigned l, std::size_t n) {
        if (!unbounded(l))
            h.bounded.insert(std::upper_bound(h.bounded.begin(), h.bounded.end(), l), n, l);
    };
    switch (t.kind) {
    case move_kind_t::thread:
    case move_kind_t::spawn:
        if (!l1_unbounded && l1_count == 0)
            return std::nullopt;
        if (t.kind == move_kind_t::thread && !l1_unbounded)
            h.bounded.erase(std::lower_bound(h.bounded.begin(), h.bounded.end(), t.l1));
        add(t.l2, 1);
        break;
    case move_kind_t::broadcast:
        if (t.l1 == t.l2)
            break;
        h.bounded.erase(std::remove(h.bounded.begin(), h.bounded.end(), t.l1), h.bounded.end());
        if (l1_unbounded) {
            h.unbounded.erase(std::lower_bound(h.unbounded.begin(), h.unbounded.end(), t.l1));
            if (!unbounded(t.l2))
                h.unbounded.insert(std::upper_bound(h.unbounded.begin(), h.unbounded.end(), t.l2), t.l2);
            h.bounded.erase(std::remove(h.bounded.begin(), h.bounded.end(), t.l2), h.bounded.end());
        }
        add(t.l2, l1_count);
        break;
    }
    return h;
}

// The forward search's reached states, closed under single transitions:
// the search crosses shared states that are mere pass-through points
// inside one step and never stores states there, so those are added here.
// Nothing when the closure covers the target or grows far beyond what
// pass-through points explain (the states were not closed), or on `stop`.
std::optional<witness_t> forward_invariant(const tts_system_t& sys, const witness_problem_t& p,
                                           const std::vector<path_state_t>& reached, const std::function<bool()>& stop)
{
    const path_state_t target{p.target.shared, p.target.locals, {}, -1};
    std::unordered_map<unsigned, std::vector<const tts_transition_t*>> from_shared;
    for (const tts_transition_t& t : sys.transitions)
        from_shared[t.s1].push_back(&t);
    std::vector<path_state_t> states;
    std::unordered_map<unsigned, std::vector<std::size_t>> by_shared;
    auto covered = [&](const path_state_t& h) {
        const auto it = by_shared.find(h.shared);
        return it != by_shared.end() && std::any_of(it->second.begin(), it->second.end(),
                                                    [&](std::size_t i) { return omega_within(h, states[i]); });
    };
    auto keep = [&](path_state_t h) {
        by_shared[h.shared].push_back(states.size());
        states.push_back(std::move(h));
    };
    for (const path_state_t& x : reached) {
        if (x.shared >= sys.S)
            return std::nullopt;
        path_state_t g{x.shared, {}, {}, -1}; // without the engine's spawn pool
        for (unsigned l : x.bounded)
            if (l < sys.L)
                g.bounded.push_back(l);
        for (unsigned l : x.unbounded)
            if (l < sys.L)
                g.unbounded.push_back(l);
        keep(std::move(g));
    }
    const std::size_t limit = 50 * states.size() + 100000;
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (i % 256 == 0 && stop())
            return std::nullopt;
        if (omega_within(target, states[i]) || states.size() > limit)
            return std::nullopt;
        const auto out = from_shared.find(states[i].shared);
        if (out == from_shared.end())
            continue;
        for (const tts_transition_t* t : out->second) {
            std::optional<path_state_t> h = omega_fire(*t, states[i]);
            if (h && !covered(*h))
                keep(std::move(*h));
        }
    }
    // Only the largest states are needed: the rest lie below them.
    witness_t w;
    w.problem = p;
    w.verdict = witness_verdict_t::safe;
    w.has_invariant = true;
    for (auto& [shared, members] : by_shared)
        for (std::size_t i : members) {
            const bool below_other = std::any_of(members.begin(), members.end(), [&](std::size_t j) {
                return j != i && omega_within(states[i], states[j]) && (!omega_within(states[j], states[i]) || j < i);
            });
            if (!below_other)
                w.invariant.push_back({{states[i].shared, states[i].bounded}, states[i].unbounded});
        }
    std::sort(w.invariant.begin(), w.invariant.end(), [](const omega_state_t& a, const omega_state_t& b) {
        if (a.state.shared != b.state.shared)
            return a.state.shared < b.state.shared;
        return a.state.locals != b.state.locals ? a.state.locals < b.state.locals : a.unbounded < b.unbounded;
    });
    return w;
}

} // namespace

std::optional<witness_t> explore_forward(const tts_system_t& sys, const witness_problem_t& problem, std::size_t budget)
{
    forward_explorer forward(sys, problem);
    for (std::size_t spent = 0; spent < budget; spent += 256)
        if (forward.step(256))
            return forward.run();
    return std::nullopt;
}

std::optional<evidence_found_t> search_evidence(const tts_system_t& sys, const witness_problem_t& problem,
                                                const evidence_hints_t& hints, const std::function<bool()>& stop)
{
    constexpr unsigned slice = 256;
    evidence_found_t found;
    if (!hints.unsafe && !hints.forward_reached.empty()) {
        if (std::optional<witness_t> w = forward_invariant(sys, problem, hints.forward_reached, stop)) {
            found.witness = std::move(*w);
            found.found_by = "forward search's reached states";
            return found;
        }
        if (stop())
            return std::nullopt;
        found.reached_unusable = true;
    }
    backward_fixpoint backward(sys, problem);
    std::optional<forward_explorer> forward;
    if (hints.unsafe)
        forward.emplace(sys, problem);
    std::optional<path_region> region;
    std::optional<backward_fixpoint> guided;
    if (hints.unsafe && !hints.forward_path.empty()) {
        region.emplace(hints.forward_path, sys);
        guided.emplace(sys, problem, &*region);
    }
    std::vector<global_state_t> seeds;
    for (const global_state_t& x : hints.unsafe ? std::vector<global_state_t>{} : hints.backward_states)
        if (x.shared < sys.S && std::all_of(x.locals.begin(), x.locals.end(), [&](unsigned l) { return l < sys.L; }))
            seeds.push_back(x);
    std::optional<backward_fixpoint> seeded;
    if (!seeds.empty())
        seeded.emplace(sys, problem, nullptr, std::move(seeds));
    for (;;) {
        if (stop())
            return std::nullopt;
        if (seeded) {
            switch (seeded->step(slice)) {
            case backward_fixpoint::status_t::done:
                found.witness.problem = problem;
                found.witness.verdict = witness_verdict_t::safe;
                found.witness.basis = seeded->basis();
                found.found_by = "backward search started from the engine's backward states";
                return found;
            case backward_fixpoint::status_t::hit:
                found.backward_unusable = true;
                seeded.reset();
                break;
            case backward_fixpoint::status_t::running:
                break;
            }
        }
        if (guided) {
            const backward_fixpoint::status_t status = guided->step(slice);
            if (status == backward_fixpoint::status_t::hit) {
                found.witness = backward_counterexample(*guided, guided->hit_index, problem);
                found.found_by = "search along the forward path";
                return found;
            }
            if (status == backward_fixpoint::status_t::done) {
                found.path_unusable = true;
                guided.reset();
            }
        }
        switch (backward.step(slice)) {
        case backward_fixpoint::status_t::hit:
            found.witness = backward_counterexample(backward, backward.hit_index, problem);
            found.found_by = "backward search";
            return found;
        case backward_fixpoint::status_t::done:
            found.found_by = "backward search";
            found.witness.problem = problem;
            found.witness.verdict = witness_verdict_t::safe;
            found.witness.basis = backward.basis();
            return found;
        case backward_fixpoint::status_t::running:
            break;
        }
        if (forward && forward->step(slice)) {
            found.witness = forward->run();
            found.found_by = "forward search";
            return found;
        }
    }
}

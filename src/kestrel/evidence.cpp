#include "kestrel/evidence.h"

#include "check/witness_check.h"

#include <algorithm>
#include <deque>
#include <limits>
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

class backward_fixpoint
{
public:
    backward_fixpoint(const tts_system_t& sys, const witness_problem_t& p) : sys_(sys), p_(p)
    {
        for (const tts_transition_t& t : sys.transitions)
            into_shared_[t.s2].push_back(&t);
    }

    // Runs to the fixpoint or to the first state below an initial state (its
    // index is returned); no_entry at the fixpoint. Throws `stopped` when
    // asked to stop.
    struct stopped {};
    std::size_t run(const std::function<bool()>& stop)
    {
        if (std::size_t hit = admit(p_.target, no_entry, nullptr); hit != no_entry)
            return hit;
        std::vector<global_state_t> preds;
        for (unsigned n = 0; !work_.empty(); ++n) {
            if (n % 256 == 0 && stop())
                throw stopped{};
            const std::size_t i = work_.front();
            work_.pop_front();
            if (!entries_[i].alive)
                continue; // a smaller kept state covers its predecessors
            const auto in = into_shared_.find(entries_[i].state.shared);
            if (in == into_shared_.end())
                continue;
            for (const tts_transition_t* t : in->second) {
                predecessors_into(*t, entries_[i].state, preds);
                for (const global_state_t& u : preds)
                    if (std::size_t hit = admit(u, i, t); hit != no_entry)
                        return hit;
            }
        }
        return no_entry;
    }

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
    // above it. Returns its index when it lies below an initial state.
    std::size_t admit(const global_state_t& u, std::size_t parent, const tts_transition_t* via)
    {
        std::vector<std::size_t>& kept = kept_[u.shared];
        for (std::size_t k : kept)
            if (within(entries_[k].state.locals, u.locals))
                return no_entry;
        std::erase_if(kept, [&](std::size_t k) {
            if (!within(u.locals, entries_[k].state.locals))
                return false;
            entries_[k].alive = false;
            return true;
        });
        entries_.push_back({u, parent, via, true});
        const std::size_t id = entries_.size() - 1;
        kept.push_back(id);
        work_.push_back(id);
        return below_initial(u, p_) ? id : no_entry;
    }

    const tts_system_t& sys_;
    const witness_problem_t& p_;
    std::unordered_map<unsigned, std::vector<const tts_transition_t*>> into_shared_;
    std::unordered_map<unsigned, std::vector<std::size_t>> kept_;
    std::vector<entry_t> entries_;
    std::deque<std::size_t> work_;
};

// The run from the initial state through the chain that starts at `first`:
// each state of the chain covers the one before, so every step is enabled.
witness_t counterexample(const backward_fixpoint& search, std::size_t first, const witness_problem_t& p)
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
        std::optional<global_state_t> next = apply_transition(t, current);
        if (!next)
            throw std::logic_error("evidence search: line " + std::to_string(t.line) + " is not enabled in " +
                                   state_text(current));
        current = std::move(*next);
        w.steps.push_back({t.line, transition_text(t), current});
    }
    return w;
}

} // namespace

std::optional<witness_t> search_evidence(const tts_system_t& sys, const witness_problem_t& problem,
                                         const std::function<bool()>& stop)
{
    backward_fixpoint search(sys, problem);
    std::size_t hit = no_entry;
    try {
        hit = search.run(stop);
    } catch (const backward_fixpoint::stopped&) {
        return std::nullopt;
    }
    if (hit != no_entry)
        return counterexample(search, hit, problem);
    witness_t w;
    w.problem = problem;
    w.verdict = witness_verdict_t::safe;
    w.basis = search.basis();
    return w;
}

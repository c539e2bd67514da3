#include "forward/post.h"

#include "run/coordination.h"
#include "run/counters.h"
#include "run/settings.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include <algorithm>
#include <cassert>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace {

// One source local of a state with the moves out of it.
struct entry_t {
    unsigned local;
    Net::succ_group_t moves; // all with this source local
    bool broadcast;
};

bool has_local(const OState& c, unsigned l) { return c.bounded.contains(l) || c.unbounded.count(l) != 0; }

// Orders moves by their source local against a bare local.
struct by_local {
    bool operator()(const succ_t& m, unsigned l) const { return m.local < l; }
    bool operator()(unsigned l, const succ_t& m) const { return l < m.local; }
};

// The moves of `group` (ascending by local) whose source local is l.
Net::succ_group_t moves_of(Net::succ_group_t group, unsigned l)
{
    const auto [first, last] = std::equal_range(group.begin(), group.end(), l, by_local{});
    return Net::succ_group_t(first, last);
}

// Calls f(local, moves) for each source local of `group`, ascending.
template <class F> void for_each_local(Net::succ_group_t group, F f)
{
    for (auto first = group.begin(); first != group.end();) {
        const auto last = std::upper_bound(first, group.end(), first->local, by_local{});
        f(first->local, Net::succ_group_t(first, last));
        first = last;
    }
}

// Whether `group` has at most n distinct source locals (counted only as
// far as n + 1).
bool at_most_locals(Net::succ_group_t group, std::size_t n)
{
    std::size_t distinct = 0;
    for (auto m = group.begin(); m != group.end(); ++m)
        if ((m == group.begin() || std::prev(m)->local != m->local) && ++distinct > n)
            return false;
    return true;
}

// Pairs the present locals of c with their thread transitions, walking
// whichever of the two is shorter: the source locals of the transitions
// leaving c.shared (each looked up in c) or the distinct locals of c (each
// looked up among them).
void collect_thread_entries(const OState& c, Net::succ_group_t group, std::vector<entry_t>& entries)
{
    if (group.size() <= c.size() || at_most_locals(group, c.size())) {
        for_each_local(group, [&](unsigned l, Net::succ_group_t moves) {
            if (has_local(c, l))
                entries.push_back({l, moves, false});
        });
        return;
    }
    auto thread_entry = [&](unsigned l) {
        const Net::succ_group_t moves = moves_of(group, l);
        if (!moves.empty())
            entries.push_back({l, moves, false});
    };
    for (const local_count_t& e : c.bounded)
        thread_entry(e.local);
    for (unsigned l : c.unbounded)
        thread_entry(l);
}

// The moves out of c: its thread transitions by present local, then every
// broadcast out of c.shared (one fires with no thread in its source local).
void collect_entries(const OState& c, const Net& net, std::vector<entry_t>& entries)
{
    entries.clear();
    collect_thread_entries(c, net.thread_succ.of(c.shared), entries);
    for_each_local(net.bcast_by_source_shared.of(c.shared),
                   [&](unsigned l, Net::succ_group_t moves) { entries.push_back({l, moves, true}); });
}

// Rewrites the locals of t, which start as those of the source state c, for
// the move of the present local u to w != u; `u_omega` and `w_omega` tell
// whether u and w are unbounded in c.
void move_locals(OState& t, unsigned u, unsigned w, bool broadcast, bool u_omega, bool w_omega)
{
    if (!broadcast) {
        if (!u_omega)
            t.bounded.remove(u);
        if (!w_omega)
            t.bounded.add(w);
    } else if (!u_omega) {
        const unsigned n = t.bounded.remove_all(u);
        if (!w_omega)
            t.bounded.add(w, n);
    } else {
        t.unbounded.erase(u);
        if (!w_omega) {
            t.unbounded.insert(w);
            t.bounded.remove_all(w);
        }
    }
}

// An intermediate state waiting on Post's stack, with the move that led to
// it (a thread move from -> to, or none), which tells where a run of equal
// moves starts.
struct pending_t {
    OState* state;
    bool by_thread_move;
    unsigned from;
    unsigned to;
};

// Frees the intermediate states on the stack and the collected successors
// when an allocation fails midway.
struct post_guard {
    ostate_set_t& result;
    std::vector<pending_t>& stack;
    const OState* s;
    bool armed = true;
    ~post_guard()
    {
        if (!armed)
            return;
        for (const pending_t& p : stack)
            if (p.state != s)
                delete p.state;
        for (OState const* t : result)
            delete t;
    }
};

// Whether the moves out of the intermediate state c, `entries`, are the
// single thread move that led to it: c starts a run of equal moves.
bool starts_run(const pending_t& c, const std::vector<entry_t>& entries)
{
    return c.by_thread_move && entries.size() == 1 && !entries[0].broadcast && entries[0].moves.size() == 1 &&
           entries[0].local == c.from && entries[0].moves[0].target.local == c.to;
}

// A state below s whose every projection is in the store, for skipping
// the lookups of projections s's successors share with it: s itself when it
// is marked projected. A state the acceleration changed was projected as
// Post made it, before its grown locals became omega: those (the omegas
// that its parent does not have; thread moves keep every omega, and a state
// reached by a broadcast is never accelerated) held one thread or more, the
// other omegas were omegas then too. That lower bound is built in
// `scratch`, only then. Null when neither applies.
const OState* projected_below(const OState& s, std::optional<OState>& scratch)
{
    if (s.projected)
        return &s;
    if (s.accel_from == nullptr || s.parent == nullptr || s.via_broadcast)
        return nullptr;
    OState& below = scratch.emplace(s.shared, s.bounded, OState::unbounded_t());
    for (unsigned l : s.unbounded) {
        if (s.parent->unbounded.count(l) != 0)
            below.unbounded.insert(l);
        else
            below.bounded.add(l);
    }
    return &below;
}

// Hands every successor of c by the moves `entries` to `file`, with the
// move that led to it. The last successor of an intermediate state (owned
// by `owned`) takes over its storage; c is not read after that.
template <class file_fn_t>
void file_successors(OState& c, bool intermediate, std::unique_ptr<OState>& owned, const std::vector<entry_t>& entries,
                     file_fn_t& file)
{
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const entry_t& en = entries[e];
        const unsigned u = en.local;
        const bool u_omega = c.unbounded.count(u) != 0;
        const bool present = u_omega || c.bounded.contains(u);
        for (auto ti = en.moves.begin(); ti != en.moves.end(); ++ti) {
            const Thread_State target = ti->target;
            const bool horizontal = target.shared == c.shared;
            if (!present && (!en.broadcast || horizontal))
                continue;
            const bool last = e + 1 == entries.size() && std::next(ti) == en.moves.end();
            const bool via_broadcast = en.broadcast || (intermediate && c.via_broadcast);
            const bool w_omega = c.unbounded.count(target.local) != 0;
            std::unique_ptr<OState> t = last && intermediate
                                            ? std::move(owned)
                                            : std::make_unique<OState>(target.shared, c.bounded, c.unbounded);
            if (present && u != target.local)
                move_locals(*t, u, target.local, en.broadcast, u_omega, w_omega);
            t->shared = target.shared;
            t->via_broadcast = via_broadcast;
            file(std::move(t), pending_t{nullptr, !en.broadcast, u, target.local});
        }
    }
}

} // namespace

ostate_set_t Post(const OState* s, Net& model, lowerset_vec& store, mu_list& out, bool publish)
{
    forward_runs_t runs;
    return Post(s, model, store, out, publish, runs);
}

ostate_set_t Post(const OState* s, Net& model, lowerset_vec& store, mu_list& out, bool publish, forward_runs_t& runs)
{
    assert(model.indexed());
    ostate_set_t result(10);
    std::vector<pending_t> stack;
    std::vector<entry_t> entries;
    post_guard guard{result, stack, s};
    std::optional<OState> below_scratch;
    const OState* below = projected_below(*s, below_scratch);
    stack.push_back({const_cast<OState*>(s), false, 0, 0}); // never written: s is not an intermediate

    // A successor at a kept shared state is projected and collected; any
    // other is an intermediate state and waits on the stack.
    auto file = [&](std::unique_ptr<OState> t, pending_t led) {
        if (model.kept(t->shared)) {
            if (store.project_and_insert(*t, out, publish, kfw, below) > 0)
                last_new_prj_found = boost::posix_time::microsec_clock::local_time();
            if (result.insert(t.get()).second)
                t.release();
        } else {
            led.state = t.release();
            stack.push_back(led);
        }
    };
    for (std::uint64_t pops = 1; !stack.empty(); ++pops) {
        // A long chain of distinct moves is crossed state by state: a limit
        // or a signal ends it (what was found is dropped by the caller).
        if (pops % 1024 == 0 && execution_state != exec_successful)
            break;
        std::unique_ptr<OState> owned; // c itself, when c is an intermediate
        const pending_t popped = stack.back();
        OState* c = popped.state;
        stack.pop_back();
        const bool intermediate = c != s;
        if (intermediate)
            owned.reset(c);
        collect_entries(*c, model, entries);
        if (intermediate && starts_run(popped, entries)) {
            if (!cross_run(*c, runs.at(model, c->shared, popped.from, popped.to), popped.from, popped.to))
                continue; // stuck in the run: no successor
            if (model.kept(c->shared)) {
                file(std::move(owned), popped);
                continue;
            }
            collect_entries(*c, model, entries);
        }

        file_successors(*c, intermediate, owned, entries, file);
    }
    guard.armed = false;
    return result;
}

bool accel(const OState* anc, OState* t)
{
    if (!(*anc <= *t) || *anc == *t)
        return false;
    // Every x of anc.bounded that is not omega in t occurs in t.bounded at
    // least as often; the locals where t.bounded holds more grew.
    std::vector<unsigned> grown;
    for (const local_count_t& e : t->bounded)
        if (e.count > anc->bounded.count(e.local))
            grown.push_back(e.local);
    for (unsigned y : grown) {
        t->bounded.remove_all(y);
        t->unbounded.insert(y);
    }
    return true;
}

void accelerate(OState* t, const OState* s, const OState* root, unsigned acc_bound)
{
    if (t->via_broadcast)
        return;
    unsigned i = 0;
    if (s != root && !s->via_broadcast) {
        i = 1;
        for (const OState* a = s; acc_bound != 0;) {
            if (accel(a, t)) {
                ++accelerations;
                t->accel_from = a;
                max_accel_depth.raise_to(i);
                break;
            }
            a = a->parent;
            if (a == nullptr || a == root || a->via_broadcast)
                break;
            if (++i == acc_bound + 1)
                break;
        }
    }
    max_depth_checked.raise_to(i);
}

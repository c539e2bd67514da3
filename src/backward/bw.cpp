#include "backward/bw.h"
#include "backward/relax_use.h"

#include "backward/bw_checks.h"
#include "backward/bw_graph.h"
#include "backward/bw_stores.h"
#include "backward/pre.h"
#include "backward/prune.h"
#include "backward/root_sleep.h"
#include "backward/trace.h"
#include "backward/tree.h"
#include "core/lowerset.h"
#include "core/types.h"
#include "run/coordination.h"
#include "run/counters.h"
#include "run/keyprio.h"
#include "run/limits.h"
#include "run/lockstep.h"
#include "run/run_threads.h"
#include "run/settings.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/thread/locks.hpp>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <iostream>
#include <new>
#include <optional>
#include <sstream>

namespace {

struct search_t {
    Net& net;
    bw_stores_t& st;
    std::vector<BState> const& replay;
    bool ignore_fw;
    bstate_t last_taken = nullptr; // for the final graph snapshot; identity only
    backward_runs_t runs;          // the runs of equal moves met so far

    bool fw_over() const { return !ignore_fw && shared_fw_done; }
};

void print_set(std::ostream& os, bstate_ptr_set_t const& set)
{
    if (!has_buffer(os))
        return;
    os << "{";
    const char* sep = "";
    for (bstate_t s : set) {
        os << sep << *s;
        sep = ",";
    }
    os << "}";
}

// How p is shown coverable: it lies below the initial state, its multiset
// is k-covered, or it lies below a state known to be coverable. Null when
// none applies; otherwise the message, with the counter of that case.
const char* coverable_reason(search_t& S, bstate_t p, counter_t*& counter)
{
    bw_stores_t& st = S.st;
    if (*p <= S.net.init) {
        counter = &ctr_initial_intersect;
        return "initial state found";
    }
    // Only multisets of at most k threads are ever covered.
    const complement_set* cs = st.C->find(p->shared);
    if (cs && p->size() <= cs->k) {
        const cmb_node key(p->local);
        if (cs->covered.count(&key)) {
            counter = &ctr_root_intersect;
            return "already k-covered state found";
        }
    }
    const po_rel_t r = st.D.relation(p);
    if (r == eq || r == neq_le) {
        counter = &ctr_lowerset_intersect;
        return "<k-covered state found";
    }
    return nullptr;
}

void report_coverable_target(Net& net)
{
    std::cerr << "Backward trace to coverable state found; target " << *net.target << " is coverable" << std::endl;
    bw_safe = false;
}

// ---- A. Initialisation ------------------------------------------------

// A new root: a frontier multiset of the complement, minimal in M (no
// stored state lies above or below it). Asleep until the target needs it,
// when only the target is asked for; otherwise waiting to be expanded.
void make_root(search_t& S, unsigned shared, const std::vector<unsigned>& locals)
{
    bw_stores_t& st = S.st;
    auto* b = new BState(shared, locals.begin(), locals.end(), true);
    b->nb->src = b;
    b->nb->is_source = true;
    b->nb->status = BState::pending;
    assert(st.M.relation(b) == neq_nge_nle && "a root is incomparable with every stored state");
    st.M.insert_incomparable(b);
    if (S.net.check_target)
        b->nb->sleeping = true;
    else
        st.W.push(keyprio_pair(b));
    bout << "root " << *b << std::endl;
}

// A root for the frontier multiset m unless a state with its content is
// stored already (its root, or a state of the search that became one).
void make_root_unless_stored(search_t& S, unsigned shared, const std::vector<unsigned>& m)
{
    const BState probe(shared, m.begin(), m.end(), false);
    if (!S.st.find_M(&probe) && !S.st.find_N(&probe))
        make_root(S, shared, m);
}

// The roots of the frontier multisets of two or more locals that a state at
// `shared` with the threads `locals` holds, where none exists yet. Only a
// multiset whose every sub-multiset is covered can be on the frontier, so
// the walk extends a multiset only while it is covered.
void make_multiset_roots(search_t& S, unsigned shared, const local_counts& locals)
{
    bw_stores_t& st = S.st;
    const complement_set& cs = st.C->at(shared);
    const std::size_t distinct = locals.distinct();
    std::vector<unsigned> m;
    // Extends m by one more thread of entry `from` (of which m holds `used`)
    // or of a later entry, each local once, ascending: m stays ascending and
    // every sub-multiset comes once.
    auto extend = [&](auto& self, std::size_t from, unsigned used) -> void {
        for (std::size_t e = from; e < distinct; ++e) {
            const unsigned taken = e == from ? used : 0;
            const local_count_t entry = locals.entry(e);
            if (taken == entry.count)
                continue;
            m.push_back(entry.local);
            const cmb_node key(m.begin(), m.end());
            if (m.size() >= 2 && cs.on_frontier(key))
                make_root_unless_stored(S, shared, m);
            else if (m.size() < cs.k && cs.covered.count(&key)) {
                self(self, e, taken + 1);
            }
            m.pop_back();
        }
    };
    extend(extend, 0, 0);
}

// With lazy roots: makes the roots of the frontier multisets that s holds,
// unless made before; with no locals (an empty multiset lies below every
// root), every root of its shared state, now and from now on. Called before
// s meets the stores, so every root below or above it exists by then.
void make_roots_below(search_t& S, BState const& s)
{
    bw_stores_t& st = S.st;
    const unsigned shared = s.shared;
    if (!st.lazy_roots || !S.net.kept(shared))
        return;
    std::vector<bool>& made = st.singletons_made[shared];
    if (made.empty())
        made.assign(BState::L, false);
    const complement_set& cs = st.C->at(shared);
    auto make = [&](unsigned l) {
        if (made[l])
            return;
        made[l] = true;
        const cmb_node key(1, l);
        if (cs.on_frontier(key))
            make_root(S, shared, key.locals);
    };
    if (s.local.empty()) {
        for (unsigned l = 0; l < BState::L; ++l)
            make(l);
        if (!st.eager_shared.insert(shared).second)
            return;
        // The explicit frontier in content order: a hash set's order is not
        // a stable one.
        std::vector<std::vector<unsigned>> multisets;
        for (cmb_node const* n : cs.frontier)
            multisets.push_back(n->locals);
        std::sort(multisets.begin(), multisets.end());
        for (const std::vector<unsigned>& m : multisets)
            make_root_unless_stored(S, shared, m);
        return;
    }
    for (const local_count_t& e : s.local)
        make(e.local);
    if (cs.k >= 2)
        make_multiset_roots(S, shared, s.local);
}

// The complement's frontier of every kept shared state becomes the roots.
// When only the target is asked for, roots are made on first need instead
// (make_roots_below): a run then pays for the shared states and multisets
// its states touch, not for all the system has.
void seed_roots(search_t& S)
{
    bw_stores_t& st = S.st;
    st.lazy_roots = S.net.check_target;
    if (st.lazy_roots)
        return;
    for (unsigned s = 0; s < BState::S && !S.fw_over() && execution_state == 0; ++s) {
        if (!S.net.kept(s))
            continue;
        bout << "shared state " << s << " about to be initialized... " << std::endl;
        st.C->at(s).for_each_frontier([&](const std::vector<unsigned>& locals) {
            if (S.fw_over() || execution_state != 0)
                return false; // decided, or out of time or memory: stop at once
            make_root(S, s, locals);
            return true;
        });
        bout << "shared state " << s << " initialized" << std::endl;
    }
}

void seed_target(search_t& S)
{
    bw_stores_t& st = S.st;
    BState const& target = *S.net.target;
    // Predecessors are tested for coverability, the target itself never
    // would be: a target below the initial state (or k-covered by it) is
    // answered here, before any search. It also could not be stored: it
    // would lie below a complement root without being one.
    counter_t* counter = nullptr;
    if (const char* found = coverable_reason(S, &target, counter)) {
        bout << "trace to an " << found << std::endl;
        ++*counter;
        report_coverable_target(S.net);
        return;
    }
    make_roots_below(S, target);
    bstate_t t;
    if (bstate_t e = st.find_M(&target)) {
        t = e; // the stored root stands for the target; the net keeps its own copy
    } else {
        auto* fresh = new BState(target.shared, target.local, true);
        fresh->nb->src = fresh;
        fresh->nb->is_source = true;
        fresh->us = new vec_antichain_t(false);
        fresh->us->insert(fresh);
        t = fresh;
    }
    st.t = t;
    switch (st.M.relation(t)) {
    case neq_ge: {
        const antichain_t::insert_t X = st.M.case_insert(t);
        st.N.insert(t);
        enqueue(X.affected, st.O.LGE(t, antichain_t::greater_eq), t);
        st.O.max_insert(t);
        t->nb->status = BState::blocked;
        for (bstate_t e : X.affected) {
            e->nb->sleeping = false;
            st.W.push(keyprio_pair(e));
            bout << "target dependant wake up: " << *e << std::endl;
        }
        break;
    }
    case neq_nge_nle:
        st.M.case_insert(t);
        enqueue(bstate_ptr_set_t(), st.O.LGE(t, antichain_t::greater_eq), t);
        st.W.push(keyprio_pair(t));
        t->nb->status = BState::pending;
        break;
    default:
        assert(t->nb->src == t && t->nb->status == BState::pending &&
               "the target is either a complement root or comparable with none (checked above)");
        t->nb->sleeping = false;
        st.W.push(keyprio_pair(t));
        break;
    }
}

void initialise(search_t& S)
{
    bout << "Initializing backward data structures..." << std::endl;
    S.st.C->project_and_insert(S.net.init);
    bout << "project_and_insert done" << std::endl;
    seed_roots(S);
    if (S.net.check_target && !S.fw_over() && execution_state == 0)
        seed_target(S);
    bout << "Initializing backward data structures... done" << std::endl;
    bout << "Starting backward main loop..." << std::endl;
}

// ---- B. Main loop -----------------------------------------------------

// After a prune: the roots that no live state needs any more sleep again,
// when roots sleep at all (only the target is asked for).
void end_prune_step(search_t& S)
{
    if (S.net.check_target)
        ctr_roots_slept += put_unneeded_roots_to_sleep(S.st);
    else
        S.st.unneeded.clear();
}

void forward_prune_batches(search_t& S)
{
    while (!S.fw_over()) {
        if (shared_cmb_deque.empty())
            return;
        ++fpcycles;
        const std::unique_ptr<mu_list::list_t> batch = shared_cmb_deque.take_all();
        // A batch can be long; once the forward search has decided, the rest
        // of it cannot matter.
        for (const mu_list::entry_t& entry : *batch) {
            if (S.fw_over())
                return;
            forward_prune(entry.first, *entry.second, S.st);
            end_prune_step(S);
        }
        if (defer)
            readd_deferred(S.st.W, S.st.W_deferred);
    }
}

void sample_sizes(const bw_stores_t& st)
{
    osz = static_cast<std::uint32_t>(st.O.size());
    nsz = static_cast<std::uint32_t>(st.N.size());
    msz = static_cast<std::uint32_t>(st.M.size());
    dsz = static_cast<std::uint32_t>(st.D.size());
    wsz = static_cast<std::uint32_t>(st.W.size());
    osz_max.raise_to(osz);
    nsz_max.raise_to(nsz);
    msz_max.raise_to(msz);
    dsz_max.raise_to(dsz);
    wsz_max.raise_to(wsz);
    gsz = static_cast<std::uint32_t>(st.M.graph_size());
    wdsz = static_cast<std::uint32_t>(st.W_deferred.size());
}

// The next state to expand: the trace entry of this iteration while the
// replay lasts, otherwise the work set's choice. Null when a trace entry is
// not waiting to be expanded (the trace does not belong to this problem).
bstate_t take_state(search_t& S)
{
    bw_stores_t& st = S.st;
    const std::size_t w = witeration;
    if (w < S.replay.size()) {
        const bstate_t x = st.find_M(&S.replay[w]);
        if (!x || !st.W.contains(keyprio_pair(x))) {
            std::cerr << "backward search: trace entry " << (w + 1) << " (" << S.replay[w]
                      << ") is not waiting to be expanded; the trace does not match this problem" << std::endl;
            return nullptr;
        }
        x->nb->status = BState::processed;
        st.W.erase(keyprio_pair(x));
        return x;
    }
    const bstate_t x = st.W.take();
    x->nb->status = BState::processed;
    if (writetrace)
        append_trace_line(trace_path(S.net.filename), *x);
    return x;
}

void delete_candidates(bw_stores_t& st)
{
    for (bstate_t p : st.preds)
        delete p;
    st.preds.clear();
}

// The larger states that the new minimal state evicted from M become
// non-minimal.
void block_evicted(bstate_ptr_set_t const& evicted, bw_stores_t& st)
{
    for (bstate_t q : evicted) {
        st.O.max_insert(q);
        st.N.insert(q);
        if (q->nb->status == BState::pending) {
            if (st.W_deferred.erase(q) == 0 && st.W.contains(keyprio_pair(q)))
                st.W.erase(keyprio_pair(q));
            q->nb->status = BState::blocked;
        } else {
            q->nb->status = BState::processed_blocked;
        }
    }
}

// A new predecessor enters the global stores: M when minimal, else N and O.
void global_insert(search_t& S, bstate_t pre)
{
    bw_stores_t& st = S.st;
    const antichain_t::insert_t X = st.M.case_insert(pre);
    const auto affected = static_cast<std::uint32_t>(X.affected.size());
    assert(X.rel != eq && "a new predecessor has no equal stored state");
    if (X.rel == neq_ge) {
        ++ctr_globally_non_minimal;
        ++ctr_globally_non_minimal__neq_ge;
        ctr_globally_non_minimal__neq_ge__exists_max.raise_to(affected);
        bout << "globally non-minimal; blocks on ";
        print_set(bout, X.affected);
        bout << std::endl;
        st.N.insert(pre);
        enqueue(X.affected, st.O.LGE(pre, antichain_t::greater_eq), pre);
        st.O.max_insert(pre);
        pre->nb->status = BState::blocked;
        if (S.net.check_target) {
            for (bstate_t e : X.affected) {
                if (e->nb->sleeping) {
                    bout << "target dependant wake up: " << *e << std::endl;
                    e->nb->sleeping = false;
                    st.W.push(keyprio_pair(e));
                } else {
                    bout << "(no target dependant wake up of : " << *e << ")" << std::endl;
                }
            }
            bout << "existing elements processed" << std::endl;
        }
        return;
    }
    ++ctr_globally_minimal;
    if (X.rel == neq_nge_nle) {
        ++ctr_globally_minimal__neq_nge_nle;
    } else {
        ++ctr_globally_minimal__neq_le;
        ctr_globally_minimal__neq_le__exists_max.raise_to(affected);
    }
    bout << "globally minimal" << std::endl;
    if (X.rel == neq_le) {
        bout << "blocking larger states ";
        print_set(bout, X.affected);
        bout << std::endl;
        block_evicted(X.affected, st);
    }
    enqueue(bstate_ptr_set_t(), st.O.LGE(pre, antichain_t::greater_eq), pre);
    st.W.push(keyprio_pair(pre));
    pre->nb->status = BState::pending;
}

// C. One kept predecessor `pre` of x, whose root is src.
void process_predecessor(search_t& S, bstate_t pre, bstate_t x, bstate_t src)
{
    bw_stores_t& st = S.st;
    const bool is_new = pre->bl == BState::new_marker();
    if (is_new)
        pre->bl = nullptr;
    bout << "checking predecessor " << *pre << "; new state? " << (is_new ? 1 : 0) << std::endl;
    bout << "about to locally insert" << std::endl;
    bout << "src->us: " << static_cast<const void*>(src->us) << std::endl;
    assert(((po_rel_t)((intptr_t)((pre)->fl) - 1)) == neq_le || ((po_rel_t)((intptr_t)((pre)->fl) - 1)) == neq_nge_nle);
    const auto r = static_cast<po_rel_t>(pre->fl - 1);
    pre->fl = 0;

    bstate_ptr_set_t E;
    if (r == neq_nge_nle)
        src->us->insert_incomparable(pre);
    else
        E = src->us->insert_neq_le(pre);
    bout << "local insert done" << std::endl;
    ++ctr_locally_minimal;
    if (r == neq_le) {
        ++ctr_locally_minimal__neq_le;
        ctr_locally_minimal__neq_le__exists_max.raise_to(static_cast<std::uint32_t>(E.size()));
    } else {
        ++ctr_locally_minimal__neq_nge_nle;
    }
    bout << "locally minimal" << std::endl;
    if (r == neq_le) {
        bout << "local detach wrt. smaller local states: ";
        print_set(bout, E);
        bout << std::endl;
        ctr_locally_pruned += local_detach(src, E, st);
    }

    if (is_new)
        pre->allocate();
    x->nb->pre.insert(pre);
    pre->nb->suc.insert(x);
    if (is_new) {
        pre->nb->src = src;
        pre->nb->depth = x->nb->depth + 1;
        global_insert(S, pre);
        bout << "global insert done" << std::endl;
    }
    bout << "predecessor processed" << std::endl;
}

// Records the state an iteration works on: the graph snapshot, the
// iteration count and the depth and width counters.
void note_taken(search_t& S, bstate_t x)
{
    S.last_taken = x;
    if (graph_type != none)
        print_dot_search_graph(S.st.M, S.st.N, S.st.O, x, witeration, piteration, "_interm");
    bout << "processing " << *x << std::endl;
    ++witeration;
    ctr_bw_maxdepth.raise_to(x->nb->depth);
    ctr_bw_maxwidth.raise_to(static_cast<std::uint32_t>(x->size()));
    ctr_bw_curdepth = x->nb->depth;
    ctr_bw_curwidth = static_cast<std::uint32_t>(x->size());
}

// A tree root's upper set, made on the root's first expansion: the root
// alone.
void give_upper_set(bstate_t src)
{
    assert(src->nb->is_source && "a tree root owns its upper set");
    if (!src->us) {
        src->us = new vec_antichain_t(false);
        src->us->insert(src);
    }
}

// The candidate predecessors of x, into `preds`.
void load_predecessors(search_t& S, const BState& x)
{
    const Breached_p_t P = Pre(x, S.net, S.runs);
    S.st.preds.assign(P.begin(), P.end());
}

// One work-set iteration. False when the main loop must stop.
bool iterate(search_t& S)
{
    bw_stores_t& st = S.st;
    forward_prune_batches(S);
    if (st.W.empty() || S.fw_over() || !bw_safe)
        return false;
    bout << "+++++++++++++++ Work set iteration " << witeration << " +++++++++++++++" << std::endl;
    sample_sizes(st);
    const bstate_t x = take_state(S);
    if (!x) {
        execution_state = exec_unknown;
        return false;
    }
    note_taken(S, x);

    const bstate_t src = x->nb->src;
    give_upper_set(src);
    load_predecessors(S, *x);
    if (execution_state != exec_successful) {
        delete_candidates(st); // Pre was cut short: the run ends without a verdict
        return false;
    }

    counter_t* counter = nullptr;
    const char* found = nullptr;
    for (auto it = st.preds.begin(); it != st.preds.end() && !found; ++it)
        found = coverable_reason(S, *it, counter);
    if (found) {
        bout << "trace to an " << found << std::endl;
        ++*counter;
        ++bpcycles;
        backward_prune(x, st, S.net);
        end_prune_step(S);
        delete_candidates(st);
        return true;
    }

    relax_filter_predecessors(st.preds);
    if (S.fw_over()) {
        delete_candidates(st); // decided meanwhile: the rest of the expansion cannot matter
        return false;
    }
    for (bstate_t pre : st.preds)
        make_roots_below(S, *pre);
    clean_replace_and_mark(src, st.preds, st.M, st.N, st.W, S.net);
    if (defer && !check_global_minimal_and_wake_up(st.preds, st.M, st.W, S.net)) {
        defer_state(x, st.preds, st.W_deferred);
        bout << "state not processed; will be readded during the next pruning step" << std::endl;
        return true;
    }
    while (!st.preds.empty()) {
        const bstate_t pre = st.preds.front();
        st.preds.pop_front();
        process_predecessor(S, pre, x, src);
    }
    bout << "state processed" << std::endl;
    return true;
}

// Runs the search; false when it was stopped in lockstep because the
// forward search won.
bool run_search(search_t& S)
{
    initialise(S);
    if (run_consistency_checks)
        assert_backward_stores(S.st);
    while (!S.fw_over() && execution_state == 0) {
        const bool go_on = iterate(S);
        if (run_consistency_checks)
            assert_backward_stores(S.st);
        if (!go_on)
            break;
        if (!lockstep.tick(lockstep_side_t::backward, lockstep_t::backward_iteration_parts))
            return false;
    }
    return true;
}

// ---- D. End -----------------------------------------------------------

// The expanded minimal states for the evidence, as states of the file's
// system: the threads in the spawn pool (any number of them are there from
// the start) are left out.
void hand_over_expanded(const vec_antichain_t& M, Net& model)
{
    for (unsigned shared = 0; shared < BState::S; ++shared)
        if (const antichain_t* a = M.find(shared))
            for (BState const* x : a->M_cref()) {
                // A sleeping root was never expanded: it only marks a
                // multiset not known to be coverable.
                if (!x->nb || x->nb->sleeping)
                    continue;
                global_state_t g{x->shared, {}};
                for (const local_count_t& e : x->local)
                    if (!model.has_spawns || e.local != model.spawn_local)
                        g.locals.add(e.local, e.count);
                evidence_handover.backward_states.push_back(std::move(g));
            }
    evidence_handover.transit = model.pass_through_shared();
}

void finish()
{
    shared_bw_done = true;
    {
        const boost::lock_guard<boost::mutex> lock(shared_cout_mutex);
        // In lockstep the winner was settled at the barrier.
        if (!shared_fw_done && !lockstep.on())
            shared_bw_finised_first = true;
    }
    if (shared_bw_finised_first) {
        finish_time = boost::posix_time::microsec_clock::local_time();
        bout << "bw first" << std::endl;
    } else {
        bout << "bw not first" << std::endl;
    }
    // In lockstep the driver prints both blocks in a fixed order.
    if (lockstep.on()) {
        std::ostringstream os;
        print_backward_statistics(os, shared_bw_finised_first);
        lockstep.keep_statistics(lockstep_side_t::backward, os.str());
        return;
    }
    const boost::lock_guard<boost::mutex> lock(shared_cout_mutex);
    print_backward_statistics(statsout, shared_bw_finised_first);
}

} // namespace

void Pre2(Net* model, unsigned /*k*/, unordered_priority_set<BState const*>::order_t order, complement_vec_t* C,
          std::vector<BState> const& replay, bool ignore_fw)
{
    const lockstep_exit_t lockstep_exit{lockstep_side_t::backward};
    reset_backward_counters();
    evidence_handover.backward_states.clear();
    evidence_handover.transit.clear();
    {
        std::optional<bw_stores_t> st;
        try {
            st.emplace(order, C);
            search_t S{*model, *st, replay, ignore_fw, nullptr, {}};
            const bool ran_out = run_search(S);
            // Whether the forward search had decided when this search
            // ended, taken before the lockstep settles the outcome: once it
            // has, the forward search stops and raises its done flag at a
            // moment of its own, which must not decide what is handed over.
            const bool cut_short = S.fw_over();
            lockstep.end(lockstep_side_t::backward, ran_out && execution_state == exec_successful && !cut_short &&
                                                        (!bw_safe || st->W.empty()));
            // A search cut short when the forward search decided may have
            // dropped an expansion or a prune half-way: its stores are no
            // certificate then, even with the work set empty.
            if (evidence_handover.keep && bw_safe && st->W.empty() && execution_state == 0 && !cut_short)
                hand_over_expanded(st->M, *model);
            if (graph_type != none)
                print_dot_search_graph(st->M, st->N, st->O, S.last_taken, witeration, piteration, "_final");
        } catch (const std::bad_alloc&) {
            end_run_out_of_memory("backward exploration reached the memory limit");
        }
        if (st)
            st->release_all();
    }
    finish();
}

void print_backward_statistics(std::ostream& os, bool finished_first)
{
    const std::string dashes = "---------------------------------";
    const auto sum = [](std::uint32_t a, std::uint32_t b) { return static_cast<std::uint32_t>(a + b); };
    os << "\n"
       << dashes << "\n"
       << "Backward statistics:\n"
       << dashes << "\n"
       << "bw finished first               : " << (finished_first ? "yes" : "no") << "\n"
       << "\n"
       << "iterations                      : " << sum(witeration, piteration) << "\n"
       << "- work iterations               : " << witeration << "\n"
       << "- prune iterations              : " << piteration << "\n"
       << "- foward prune cycles           : " << fpcycles << "\n"
       << "- backward prune cycles         : " << bpcycles << "\n"
       << "\n"
       << "oracle dequeues                 : " << sum(ctr_prune_dequeues, ctr_known_dequeues) << "\n"
       << "- pruned                        : " << ctr_prune_dequeues << "\n"
       << "- known                         : " << ctr_known_dequeues << "\n"
       << "\n"
       << "new predecessors                : " << ctr_state_new << "\n"
       << "existing predecessors           : " << ctr_state_not_new << "\n"
       << "\n"
       << "locally_minimal                 : " << ctr_locally_minimal << "\n"
       << "- neq_le (max matched)          : " << ctr_locally_minimal__neq_le << " ("
       << ctr_locally_minimal__neq_le__exists_max << ")\n"
       << "- neq_nge_nle                   : " << ctr_locally_minimal__neq_nge_nle << "\n"
       << "locally_non_minimal             : " << ctr_locally_non_minimal << "\n"
       << "- neq_ge (max matched)          : " << ctr_locally_non_minimal__neq_ge << " ("
       << ctr_locally_non_minimal__neq_ge__exists_max << ")\n"
       << "- eq                            : " << ctr_locally_non_minimal__eq << "\n"
       << "\n"
       << "globally_minimal                : " << ctr_globally_minimal << "\n"
       << "- neq_le (max matched)          : " << ctr_globally_minimal__neq_le << " ("
       << ctr_globally_minimal__neq_le__exists_max << ")\n"
       << "- neq_nge_nle                   : " << ctr_globally_minimal__neq_nge_nle << "\n"
       << "globally_non_minimal            : " << ctr_globally_non_minimal << "\n"
       << "- neq_ge (max matched)          : " << ctr_globally_non_minimal__neq_ge << " ("
       << ctr_globally_non_minimal__neq_ge__exists_max << ")\n"
       << "\n"
       << "lowerset intersections          : "
       << sum(sum(ctr_initial_intersect, ctr_root_intersect), ctr_lowerset_intersect) << "\n"
       << "- initial_intersect             : " << ctr_initial_intersect << "\n"
       << "- root_intersect                : " << ctr_root_intersect << "\n"
       << "- lowerset_intersect            : " << ctr_lowerset_intersect << "\n"
       << "\n"
       << "locally_pruned                  : " << ctr_locally_pruned << "\n"
       << dashes << "\n"
       << "max. backward depth checked     : " << ctr_bw_maxdepth << "\n"
       << "max. backward width checked     : " << ctr_bw_maxwidth << "\n"
       << dashes << "\n"
       << "osz_max                         : " << osz_max << "\n"
       << "nsz_max                         : " << nsz_max << "\n"
       << "msz_max                         : " << msz_max << "\n"
       << "dsz_max                         : " << dsz_max << "\n"
       << "wsz_max                         : " << wsz_max << "\n"
       << dashes << std::endl;
}

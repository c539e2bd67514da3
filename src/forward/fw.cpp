#include "forward/fw.h"

#include "forward/fw_graph.h"

#include "core/types.h"
#include "forward/post.h"
#include "run/coordination.h"
#include "run/counters.h"
#include "run/keyprio.h"
#include "run/limits.h"
#include "run/lockstep.h"
#include "run/progress.h"
#include "run/run_threads.h"
#include "run/settings.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <algorithm>

#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <unordered_map>

namespace {

typedef unordered_priority_set<OState const*> work_set_t;

// Idle time reported while no new projection was ever found.
constexpr unsigned long never_found_idle = 2077252342UL;

// Owns the successors of one expansion until each is handed on.
struct owned_successors {
    ostate_set_t set;
    ~owned_successors()
    {
        for (OState const* t : set)
            delete t;
    }
};

boost::posix_time::ptime now() { return boost::posix_time::microsec_clock::local_time(); }

bool idle_too_long()
{
    unsigned long idle = never_found_idle;
    if (!last_new_prj_found.is_special())
        idle = static_cast<unsigned long>((now() - last_new_prj_found).total_seconds());
    return idle > fw_threshold;
}

// The bounded threads of a state as the evidence search holds them.
thread_counts handed_over(const local_counts& c)
{
    thread_counts t;
    for (const local_count_t& e : c)
        t.add(e.local, e.count);
    return t;
}

// Keeps the path root .. s, t for the evidence of the verdict.
void record_path(const OState& t, const OState* s)
{
    std::vector<path_state_t>& path = evidence_handover.path;
    path.clear();
    std::vector<const OState*> states{&t};
    for (; s != nullptr; s = s->parent)
        states.push_back(s);
    std::reverse(states.begin(), states.end());
    std::unordered_map<const OState*, int> at; // position on the path
    for (const OState* x : states) {
        path_state_t copy{x->shared, handed_over(x->bounded),
                          std::vector<unsigned>(x->unbounded.begin(), x->unbounded.end()), -1};
        if (const auto a = at.find(x->accel_from); x->accel_from != nullptr && a != at.end())
            copy.accel_from = a->second;
        at.emplace(x, static_cast<int>(path.size()));
        path.push_back(std::move(copy));
    }
}

// The most threads, over all its states, of a trace printed state by state:
// a longer one (a net whose target needs a million tokens has a path of a
// million states of a million threads) is summed up in a line.
constexpr std::uint64_t trace_text_threads = 1000000;

// Hands over every reached state for the evidence of a safe verdict.
void hand_over_reached(const ostate_set_t& reached)
{
    for (const OState* x : reached)
        evidence_handover.reached.push_back({x->shared, handed_over(x->bounded),
                                             std::vector<unsigned>(x->unbounded.begin(), x->unbounded.end())});
}

void print_trace(const OState& t, const OState* s)
{
    if (evidence_handover.keep)
        record_path(t, s);
    std::cerr << "Forward trace to target covering state found" << std::endl;
    boost::mutex::scoped_lock lock(shared_cout_mutex);
    std::cout << "FW TACE" << std::endl << "-------" << std::endl;
    std::uint64_t threads = t.size();
    for (const OState* x = s; x != nullptr && threads <= trace_text_threads; x = x->parent)
        threads += x->size();
    if (threads > trace_text_threads) {
        std::cout << "(not listed: its states hold more than " << trace_text_threads << " threads in all)"
                  << std::endl;
    } else {
        std::cout << t << std::endl;
        for (; s != nullptr; s = s->parent)
            std::cout << *s << std::endl;
    }
    std::cout << "-------" << std::endl;
}

// Seconds from the start of the search to the last new projection; 0 when
// no successor computation ever found one.
float time_to_find_projections()
{
    if (last_new_prj_found.is_special() || fw_start_time.is_special())
        return 0.0f;
    return static_cast<float>((last_new_prj_found - fw_start_time).total_microseconds()) / 1e6f;
}

void print_statistics(std::ostream& os, const ostate_set_t& reached, const lowerset_vec& store)
{
    const char* line = "---------------------------------";
    os << std::endl
             << line << std::endl
             << "Forward statistics:" << std::endl
             << line << std::endl
             << stats_label("fw finished first") << (shared_fw_finised_first ? "yes" : "no") << std::endl
             << std::endl
             << stats_label("time to find projections") << time_to_find_projections() << std::endl
             << stats_label("forward-reachable global states") << reached.size() << std::endl
             << stats_label("projections found") << store.size() << std::endl
             << std::endl
             << stats_label("accelerations") << accelerations << std::endl
             << stats_label("max acceleration depth checked") << max_depth_checked << std::endl
             << stats_label("max acceleration depth") << max_accel_depth << std::endl;
    if (print_hash_info) {
        os << std::endl;
        print_hash_stats(os, reached);
    }
    os << line << std::endl
             << stats_label("max. forward depth checked") << ctr_fw_maxdepth << std::endl
             << stats_label("max. forward width checked") << ctr_fw_maxwidth << std::endl
             << line << std::endl
             << stats_label("state blocked") << (fw_state_blocked ? "yes" : "no") << std::endl
             << line << std::endl;
}

// What an expansion reads besides the state: the net, the runs of equal
// moves met so far, the projection store and where new projections go.
struct expansion_t {
    Net& net;
    forward_runs_t& runs;
    lowerset_vec& store;
    mu_list& out;
    bool publish;
};

// Expands s: blocks, checks, accelerates, links and stores each successor.
// Returns false when a successor covers the target. A Post cut short by a
// limit or a signal files nothing: the search ends without a verdict.
bool expand(const OState* s, const OState* root, expansion_t& x, unsigned acc_bound, bool threshold,
            ostate_set_t& reached, work_set_t& work)
{
    Net& net = x.net;
    owned_successors succ{Post(s, net, x.store, x.out, x.publish, x.runs)};
    if (execution_state != exec_successful)
        return true;
    for (auto it = succ.set.begin(); it != succ.set.end();) {
        // Out of the set before it is changed: the set hashes by content.
        std::unique_ptr<OState> t(const_cast<OState*>(*it));
        it = succ.set.erase(it);

        const unsigned width = max_fw_width;
        if (threshold || (width != 0 && t->size() >= width)) {
            fwinfo << *t << " blocked" << std::endl;
            fw_state_blocked = true;
            continue;
        }
        if (net.check_target && net.target_fw <= *t) {
            fw_safe = false;
            print_trace(*t, s);
            return false;
        }
        accelerate(t.get(), s, root, acc_bound);
        // Post projected t as it was; an accelerated t holds more.
        t->projected = t->accel_from == nullptr;
        t->parent = s;
        t->depth = s->depth + 1;
        if (reached.insert(t.get()).second)
            work.push(keyprio_pair(t.release()));
    }
    return true;
}

void finish(const ostate_set_t& reached, const lowerset_vec& store)
{
    fwinfo << "fw while exit" << std::endl;
    if (!fw_state_blocked) {
        shared_fw_done = true;
        boost::mutex::scoped_lock lock(shared_cout_mutex);
        // In lockstep the winner was settled at the barrier.
        if (!shared_bw_done && !lockstep.on())
            shared_fw_finised_first = true;
    }
    if (shared_fw_finised_first) {
        finish_time = now();
        fwinfo << "fw first" << std::endl;
    } else {
        fwinfo << "fw not first" << std::endl;
    }
    if (graph_type != none)
        print_dot_search_graph(reached);
    // In lockstep the driver prints both blocks in a fixed order.
    if (lockstep.on()) {
        std::ostringstream os;
        print_statistics(os, reached, store);
        lockstep.keep_statistics(lockstep_side_t::forward, os.str());
        return;
    }
    boost::mutex::scoped_lock lock(shared_cout_mutex);
    print_statistics(statsout, reached, store);
}

// Files the initial state as the root of the search and projects it into
// the store. The loop checks successors only, so a target that the initial
// state already covers is reported here.
void free_states(ostate_set_t& states)
{
    for (OState const* s : states)
        delete s;
    states.clear();
}

// The reached states of a search after which the run ends (a limit, a
// signal, a verdict) are freed when the next search starts, not now:
// freeing millions of states takes seconds that the run's limit has not
// granted, and the process ends soon after. A search that a later stage
// follows frees them at once, for that stage's memory.
void free_or_keep(ostate_set_t& reached)
{
    static ostate_set_t* kept = nullptr;
    if (kept) {
        free_states(*kept);
        delete kept;
        kept = nullptr;
    }
    const bool run_ends = execution_state != exec_successful || !fw_safe || !bw_safe || shared_bw_done;
    if (!run_ends) {
        free_states(reached);
        return;
    }
    kept = new ostate_set_t(std::move(reached));
    reached.clear();
}

const OState* seed_root(const Net& net, lowerset_vec& store, mu_list& out, ostate_set_t& reached, work_set_t& work)
{
    auto init = std::make_unique<OState>(net.init.shared, net.init.bounded.begin(), net.init.bounded.end(),
                                         net.init.unbounded.begin(), net.init.unbounded.end());
    // Projected below with the store's bound; successors with kfw.
    init->projected = kfw == -1 || static_cast<unsigned>(kfw) == store.k;
    const OState* root = init.get();
    reached.insert(root);
    init.release();
    work.push(keyprio_pair(root));
    store.project_and_insert(*root, out, false, -1);
    if (net.check_target && net.target_fw <= *root) {
        fw_safe = false;
        print_trace(*root, nullptr);
    }
    return root;
}

// The counters and the diagnostic line of a state taken from the work set.
void note_taken(const OState* s, const ostate_set_t& reached, const work_set_t& work)
{
    ++f_its;
    fwinfo << "Exploring: " << *s << " (depth: " << s->depth << ")" << std::endl;
    ctr_fw_maxdepth.raise_to(s->depth);
    ctr_fw_maxwidth.raise_to(static_cast<std::uint32_t>(s->size()));
    fw_qsz = static_cast<std::uint32_t>(reached.size());
    fw_wsz = static_cast<std::uint32_t>(work.size());
}

// Whether the search has gone without a new projection for longer than the
// threshold (--fw-threshold); tested every 1000 iterations.
bool threshold_reached() { return fw_threshold != 0 && f_its % 1000 == 0 && idle_too_long(); }

} // namespace

void do_fw_bfs(Net* model, unsigned acc_bound, lowerset_vec* store, mu_list* out, bool publish,
               work_set_t::order_t order)
{
    const lockstep_exit_t lockstep_exit{lockstep_side_t::forward};
    fw_start_time = now();
    fw_state_blocked = false;
    evidence_handover.path.clear();
    evidence_handover.reached.clear();
    // Built inside the handler's reach: with a memory limit, the other
    // engine may already have taken what is left.
    ostate_set_t reached;
    std::optional<work_set_t> work_store;

    try {
        reached.rehash(10);
        work_set_t& work = work_store.emplace(order, random_seed);
        const OState* root = seed_root(*model, *store, *out, reached, work);

        forward_runs_t runs;
        expansion_t expansion{*model, runs, *store, *out, publish};
        bool threshold = false, stopped = false;
        while (execution_state == 0 && fw_safe && !shared_bw_done && !work.empty()) {
            const OState* s = work.take();
            note_taken(s, reached, work);
            if (threshold_reached())
                threshold = true;
            if (threshold && !fw_threshold_announced) {
                std::cout << "threshold reached" << std::endl;
                fw_threshold_announced = true;
            }
            if (!expand(s, root, expansion, acc_bound, threshold, reached, work))
                break;
            if (!lockstep.tick(lockstep_side_t::forward)) {
                stopped = true;
                break;
            }
        }
        lockstep.end(lockstep_side_t::forward, !stopped && execution_state == exec_successful && !shared_bw_done &&
                                                   (!fw_safe || (work.empty() && !fw_state_blocked)));
        if (evidence_handover.keep && work.empty() && fw_safe && !fw_state_blocked && execution_state == 0)
            hand_over_reached(reached);
    } catch (const std::bad_alloc&) {
        end_run_out_of_memory("forward exploration reached the memory limit");
    }

    // The reached states are kept even when writing the graph fails.
    struct cleanup_t {
        ostate_set_t& reached;
        ~cleanup_t() { free_or_keep(reached); }
    } cleanup{reached};
    finish(reached, *store);
}

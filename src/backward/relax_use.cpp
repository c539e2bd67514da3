#include "backward/relax_use.h"

#include "core/bstate.h"
#include "model/message_text.h"
#include "relax/relaxation.h"
#include "run/coordination.h"
#include "run/lockstep.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <cstring>
#include <iomanip>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <unordered_map>

relax_mode_t relax_mode = relax_prune;
relax_prune_budget_t relax_prune_budget;

namespace {

std::unique_ptr<relaxation_t> relaxation;
const char* decided_by = "";

// Pruning's own bookkeeping.
struct prune_record_t {
    std::uint64_t asked = 0;        // predecessors asked about
    std::uint64_t pruned = 0;       // ruled out and dropped
    std::uint64_t solver_asked = 0; // asked of the solver (not answered from the caches)
    std::uint64_t solver_pruned = 0;
    // Of them, those the budget left whole: only these judge whether the
    // solver pays off, as a query cut short says little about one in full.
    std::uint64_t whole_asked = 0;
    std::uint64_t whole_pruned = 0;
    std::uint64_t refined = 0;      // ruled out by the refinement or a kept refinement certificate
    std::uint64_t search_work = 0;  // candidates offered, plus one per expansion
    std::uint64_t prune_work = 0;   // solver work of the solver queries (relaxation_t::ctr_solver_work)
    std::uint64_t prune_iterations = 0; // their simplex iterations
    std::uint64_t over_budget = 0;  // solver queries not asked for the budget
    std::uint64_t cut_by_budget = 0; // asked, and ended by what was left of the budget
    bool solver_off = false;        // the solver stopped paying off
    bool refine_off = false;        // the refinement stopped paying off
    double solver_seconds = 0;
    std::unordered_map<std::string, bool> answers; // by state key (key_of)
};
prune_record_t record;

// Solver queries keep running while at least one in `min_rate` rules its
// state out, judged after `warm_up` of them.
const std::uint64_t warm_up = 100;
const std::uint64_t min_rate = 20;
// The refinement (asked when the marking equation does not rule a state
// out) keeps running while at least one in `refine_min_rate` of its runs
// rules its state out, judged after `refine_warm_up` of them.
const std::uint64_t refine_warm_up = 20;
const std::uint64_t refine_min_rate = 10;
// The answer cache starts over when it holds this many states.
const std::size_t max_answers = 1 << 20;

// The relaxation is built over the shared states and locals that a
// transition, the initial state or the spawn pool names, renumbered densely:
// a run never puts a token anywhere else, so a state holding any other one
// is ruled out without asking (the marking equation rules it out by that
// place's weight alone), and a header that declares millions of states the
// transitions never use costs nothing.
struct renumbering_t {
    std::unordered_map<unsigned, unsigned> shared, local; // system number -> relaxation number

    static unsigned number(std::unordered_map<unsigned, unsigned>& map, unsigned x)
    {
        return map.emplace(x, static_cast<unsigned>(map.size())).first->second;
    }
};
renumbering_t renumbering;

relax_system_t system_of(const Net& net)
{
    renumbering = renumbering_t();
    auto sh = [](unsigned s) { return renumbering_t::number(renumbering.shared, s); };
    auto lo = [](unsigned l) { return renumbering_t::number(renumbering.local, l); };
    relax_system_t sys;
    sys.i_shared = sh(net.init.shared);
    sys.i_local = lo(net.init_local);
    sys.single = net.init.unbounded.count(net.init_local) == 0;
    for (unsigned l : net.init.unbounded)
        if (l != net.init_local)
            sys.free_locals.push_back(lo(l));
    for (const Transition& t : net.transitions)
        sys.moves.push_back({sh(t.source.shared), lo(t.source.local), sh(t.target.shared), lo(t.target.local),
                             t.type == broadcast_transition ? relax_kind_t::broadcast : relax_kind_t::thread});
    // The target's shared state and every state of the backward search are
    // states the searches keep, so none lies inside a chain.
    if (net.target)
        sys.target_shared.push_back(sh(net.target->shared));
    sys.S = static_cast<unsigned>(renumbering.shared.size());
    sys.L = static_cast<unsigned>(renumbering.local.size());
    return sys;
}

// The target in the relaxation's numbering, or nothing when x holds a
// shared state or a local that no run ever marks.
std::optional<relax_target_t> target_of(const BState& x)
{
    const auto s = renumbering.shared.find(x.shared);
    if (s == renumbering.shared.end())
        return std::nullopt;
    relax_target_t t{s->second, {}};
    for (const local_count_t& e : x.local) {
        const auto m = renumbering.local.find(e.local);
        if (m == renumbering.local.end())
            return std::nullopt;
        t.locals.push_back({m->second, e.count});
    }
    return t;
}

// "shared,local*count,...": one key per state, as long as its distinct
// locals.
std::string key_of(const BState& x)
{
    std::string k = std::to_string(x.shared);
    for (const local_count_t& e : x.local) {
        k += ',';
        k += std::to_string(e.local);
        k += '*';
        k += std::to_string(e.count);
    }
    return k;
}

std::uint64_t budget_now()
{
    const relax_prune_budget_t& b = relax_prune_budget;
    const std::uint64_t cap = std::numeric_limits<std::uint64_t>::max();
    if (b.per_candidate != 0 && record.search_work > (cap - b.allowance) / b.per_candidate)
        return cap;
    return b.per_candidate * record.search_work + b.allowance;
}

// A prune query's answer, and whether the budget left it whole (a query
// the budget cut short, or answered by the kept certificates alone, proves
// nothing when it does not rule out).
struct budgeted_answer_t {
    bool ruled_out = false;
    bool whole = true;
};

// Asks the relaxation about `target` within what is left of the budget:
// the solver only when its marking equation fits, the refinement (unless it
// stopped paying off) as far as the rest allows; else the kept certificates
// alone.
budgeted_answer_t ask_within_budget(relaxation_t& r, const relax_target_t& target)
{
    const std::uint64_t budget = budget_now();
    const std::uint64_t left = budget > record.prune_work ? budget - record.prune_work : 0;
    budgeted_answer_t b;
    if (r.marking_equation_work_bound(target) > left) {
        ++record.over_budget;
        b.whole = false;
        b.ruled_out = r.query_kept(target);
        return b;
    }
    const std::uint64_t iterations = r.ctr_solver_iterations, work = r.ctr_solver_work, cut = r.ctr_cut_by_cap;
    const relax_answer_t a = r.query(target, !record.refine_off, false, left);
    record.prune_iterations += r.ctr_solver_iterations - iterations;
    record.prune_work += r.ctr_solver_work - work;
    b.whole = r.ctr_cut_by_cap == cut;
    record.cut_by_budget += !b.whole;
    record.refined += a.ruled_out && (std::strcmp(a.by, "refinement") == 0 || std::strcmp(a.by, "kept refinement") == 0);
    b.ruled_out = a.ruled_out;
    return b;
}

bool rules_out(const BState& x)
{
    const std::string key = key_of(x);
    if (const auto f = record.answers.find(key); f != record.answers.end())
        return f->second;
    relaxation_t& r = *relaxation;
    const std::uint64_t calls = r.ctr_solver_calls;
    const auto start = boost::posix_time::microsec_clock::universal_time();
    const std::optional<relax_target_t> target = target_of(x);
    if (!record.refine_off && r.ctr_refinements >= refine_warm_up &&
        r.ctr_refined_out * refine_min_rate < r.ctr_refinements)
        record.refine_off = true;
    budgeted_answer_t a;
    if (target)
        a = ask_within_budget(r, *target);
    const bool out = !target || a.ruled_out;
    if (r.ctr_solver_calls != calls) {
        ++record.solver_asked;
        record.solver_pruned += out;
        record.whole_asked += a.whole;
        record.whole_pruned += a.whole && out;
        record.solver_seconds +=
            (boost::posix_time::microsec_clock::universal_time() - start).total_microseconds() / 1e6;
    }
    // An answer the budget cut short is asked again when the state comes
    // back, with what the budget allows then.
    if (!out && !a.whole)
        return false;
    if (record.answers.size() >= max_answers)
        record.answers.clear();
    record.answers.emplace(key, out);
    return out;
}

} // namespace

relax_mode_t relax_mode_value(const std::string& text)
{
    if (text == "off")
        return relax_off;
    if (text == "target")
        return relax_target;
    if (text == "prune")
        return relax_prune;
    throw std::logic_error("invalid relax argument \"" + shown(text) + "\" for --relax (off, target or prune)");
}

bool relaxation_rules_out_target(const Net& model)
{
    reset_relaxation();
    relaxation = std::make_unique<relaxation_t>(system_of(model));
    // A run that reached its limit or was stopped ends a solve at once, and
    // so does a prune query once the forward search has decided: its answer
    // can no longer matter, and one query can take seconds on a large net.
    // (In lockstep that flag changes only while both searches wait at a
    // barrier, so a query is never cut short there.)
    relaxation->set_stop([] { return execution_state != exec_successful || shared_fw_done; });
    const std::optional<relax_target_t> target = target_of(*model.target);
    if (!target) {
        decided_by = "marking equation";
        return true;
    }
    const relax_answer_t a = relaxation->query(*target, true);
    decided_by = a.ruled_out ? a.by : "";
    return a.ruled_out;
}

const char* relaxation_decided_by() { return decided_by; }

void relax_filter_predecessors(pred_list_t& preds)
{
    if (relax_mode != relax_prune || !relaxation)
        return;
    record.search_work += preds.size() + 1;
    if (!record.solver_off && record.whole_asked >= warm_up && record.whole_pruned * min_rate < record.whole_asked)
        record.solver_off = true;
    for (auto it = preds.begin(); it != preds.end();) {
        // A query can take seconds on a large net: a run that reached its
        // limit or was stopped, or whose forward search has decided, keeps
        // the rest unfiltered (keeping is always sound) and ends at the
        // search's next test.
        if (execution_state != exec_successful || shared_fw_done)
            return;
        const BState& x = **it;
        ++record.asked;
        bool out;
        if (record.solver_off) {
            const std::optional<relax_target_t> target = target_of(x);
            out = !target || relaxation->query_kept(*target);
        } else {
            const std::uint64_t asked = record.solver_asked;
            out = rules_out(x);
            // A solver query is a unit of the backward search's work in
            // lockstep; the rest stays unfiltered when the forward search won.
            if (record.solver_asked != asked && !lockstep.tick(lockstep_side_t::backward))
                return;
        }
        if (!out) {
            ++it;
            continue;
        }
        ++record.pruned;
        delete *it;
        it = preds.erase(it);
    }
}

std::uint64_t relax_pruned_predecessors() { return record.pruned; }
std::uint64_t relax_refined_predecessors() { return record.refined; }

relax_prune_work_t relax_prune_work()
{
    relax_prune_work_t w;
    w.ctr_search_work = record.search_work;
    w.ctr_prune_iterations = record.prune_iterations;
    w.ctr_prune_work = record.prune_work;
    w.ctr_over_budget = record.over_budget;
    w.ctr_cut_by_budget = record.cut_by_budget;
    w.ctr_solver_prune_queries = record.solver_asked;
    w.ctr_predecessors_asked = record.asked;
    w.ctr_predecessors_pruned = record.pruned;
    w.built = relaxation != nullptr;
    return w;
}

std::uint64_t relax_prune_budget_now() { return budget_now(); }

void print_relax_statistics(std::ostream& out)
{
    if (!relaxation)
        return;
    const relaxation_t& r = *relaxation;
    out << "---------------------------------\n"
        << "linear relaxation\n"
        << "---------------------------------\n"
        << std::left << std::setw(32) << "places, columns" << ": " << r.net().places << ", " << r.net().columns.size()
        << " (over the states the transitions name)\n"
        << std::setw(32) << "solver's places, columns" << ": " << r.solver_net().places << ", "
        << r.solver_net().columns.size() << " (chains contracted)\n"
        << std::setw(32) << "target decided by" << ": " << (*decided_by ? decided_by : "-") << "\n"
        << std::setw(32) << "queries (ruled out)" << ": " << r.ctr_queries << " (" << r.ctr_ruled_out << ")\n"
        << std::setw(32) << "solver calls" << ": " << r.ctr_solver_calls << "\n"
        << std::setw(32) << "simplex iterations" << ": " << r.ctr_solver_iterations << "\n"
        << std::setw(32) << "proposals not confirmed" << ": " << r.ctr_rejected << "\n"
        << std::setw(32) << "predecessors asked (pruned)" << ": " << record.asked << " (" << record.pruned << ")\n"
        << std::setw(32) << "solver prune queries (pruned)" << ": " << record.solver_asked << " ("
        << record.solver_pruned << ")" << (record.solver_off ? ", then stopped" : "") << "\n"
        << std::setw(32) << "refinements (ruled out)" << ": " << r.ctr_refinements << " (" << r.ctr_refined_out
        << ")" << (record.refine_off ? ", then stopped" : "") << "\n"
        << std::setw(32) << "kept certificates used" << ": " << r.ctr_by_kept << " invariants, "
        << r.ctr_by_kept_refinement << " refinements\n"
        << std::setw(32) << "prune simplex iterations" << ": " << record.prune_iterations << "\n"
        << std::setw(32) << "prune solver work (budget)" << ": " << record.prune_work << " (" << budget_now() << " = "
        << relax_prune_budget.per_candidate << " x " << record.search_work << " candidates and expansions + "
        << relax_prune_budget.allowance << ")\n"
        << std::setw(32) << "prune queries over budget" << ": " << record.over_budget << " not asked, "
        << record.cut_by_budget << " cut short\n"
        << std::setw(32) << "solver prune time (s)" << ": " << record.solver_seconds << std::right << std::endl;
}

void reset_relaxation()
{
    relaxation.reset();
    renumbering = renumbering_t();
    decided_by = "";
    record = prune_record_t();
}

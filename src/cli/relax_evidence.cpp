/*
 * Asks a linear relaxation whether a target can be ruled out and turns its certificate into
 * witness stages. Two numberings are in play: the file's, and a dense one that named_states_t
 * assigns and maps back. The prover's constructor translates the system once; rule_out translates
 * each target to dense numbers, queries, and translates the places of the answer back.
 * relaxation_witness wraps one such query into a whole witness.
 */
#include "cli/relax_evidence.h"

#include "relax/relaxation.h"

#include <algorithm>
#include <unordered_map>

// The shared states and locals that the transitions or the initial state
// name, numbered densely: the relaxation is built over these only, so that
// a header with millions of states costs nothing per unnamed one.
class named_states_t
{
public:
    named_states_t(const tts_system_t& sys, const witness_problem_t& problem, const std::function<bool()>& stop)
    {
        stop_poll_t poll(stop);
        // The initial state goes in first, so its shared state and its local both get number 0;
        // the rest follow in order of first mention. With initial shared state 5 and a transition
        // from 5 to 9, 5 becomes 0 and 9 becomes 1.
        add(shared_, shared_of_, problem.i_shared);
        add(local_, local_of_, problem.i_local);
        for (const tts_transition_t& t : sys.transitions) {
            poll.tick();
            add(shared_, shared_of_, t.s1);
            add(shared_, shared_of_, t.s2);
            add(local_, local_of_, t.l1);
            add(local_, local_of_, t.l2);
        }
    }

    std::optional<unsigned> shared(unsigned s) const { return find(shared_of_, s); }
    std::optional<unsigned> local(unsigned l) const { return find(local_of_, l); }
    unsigned shared_count() const { return static_cast<unsigned>(shared_.size()); }
    unsigned local_count() const { return static_cast<unsigned>(local_.size()); }

    // A place of the relaxation as a place of the file's system.
    witness_place_t place(unsigned p) const
    {
        // Places count the shared states first, then the locals: with 3 shared states, place 4 is
        // local_[1]. The place must lie below the sum of both counts, as nothing checks it here.
        return p < shared_.size() ? witness_place_t{false, shared_[p]}
                                  : witness_place_t{true, local_[p - shared_.size()]};
    }

private:
    static void add(std::vector<unsigned>& named, std::unordered_map<unsigned, unsigned>& of, unsigned x)
    {
        // The size before the push is the position x is about to take. A repeated x changes
        // neither container, so vector and map stay inverse to each other.
        if (of.emplace(x, static_cast<unsigned>(named.size())).second)
            named.push_back(x);
    }
    static std::optional<unsigned> find(const std::unordered_map<unsigned, unsigned>& of, unsigned x)
    {
        const auto it = of.find(x);
        return it == of.end() ? std::nullopt : std::optional<unsigned>(it->second);
    }

    std::vector<unsigned> shared_, local_;
    std::unordered_map<unsigned, unsigned> shared_of_, local_of_;
};

namespace {

bool place_less(const witness_place_t& a, const witness_place_t& b)
{
    return a.local != b.local ? !a.local : a.index < b.index;
}

relax_system_t system_of(const tts_system_t& sys, const witness_problem_t& problem, const named_states_t& named)
{
    relax_system_t r;
    r.S = named.shared_count();
    r.L = named.local_count();
    for (const tts_transition_t& t : sys.transitions) {
        const relax_kind_t kind = t.kind == move_kind_t::broadcast ? relax_kind_t::broadcast
                                  : t.kind == move_kind_t::spawn   ? relax_kind_t::spawn
                                                                   : relax_kind_t::thread;
        // The lookups are dereferenced unchecked: `named` must have been built from this same
        // system and problem, so that each state here has a number.
        r.moves.push_back({*named.shared(t.s1), *named.local(t.l1), *named.shared(t.s2), *named.local(t.l2), kind});
    }
    r.i_shared = *named.shared(problem.i_shared);
    r.i_local = *named.local(problem.i_local);
    r.single = problem.single;
    if (const std::optional<unsigned> s = named.shared(problem.target.shared))
        r.target_shared.push_back(*s);
    return r;
}

// One invariant stage weighing a single place.
std::vector<witness_relax_stage_t> weigh_only(witness_place_t place)
{
    witness_relax_stage_t st;
    st.invariant = true;
    st.weights.emplace_back(place, 1);
    return {st};
}

} // namespace

// The system is kept by reference and must outlive the prover; the problem is needed only during
// construction.
relaxation_prover::relaxation_prover(const tts_system_t& sys, const witness_problem_t& problem,
                                     std::function<bool()> stop)
    : sys_(sys), stop_(std::move(stop))
{
    // With an initial state out of range r_ stays null, and rule_out then answers nothing for
    // every target.
    if (problem.i_shared >= sys.S || problem.i_local >= sys.L)
        return;
    named_ = std::make_unique<named_states_t>(sys, problem, stop_);
    try {
        r_ = std::make_unique<relaxation_t>(system_of(sys, problem, *named_), true, stop_);
    } catch (const relax_stopped_t&) {
        // Callers see one exception type for a stop, whether it falls in the numbering or in the
        // building of the relaxation.
        throw work_stopped_t();
    }
}

// Defined here because the unique_ptr members need the complete types, which the header only
// declares.
relaxation_prover::~relaxation_prover() = default;

std::optional<std::vector<witness_relax_stage_t>> relaxation_prover::rule_out(const global_state_t& target)
{
    // The range check comes before the lookup: a state outside the system is unnamed too, and
    // would otherwise yield a weight on a place that does not exist.
    if (!r_ || target.shared >= sys_.S)
        return std::nullopt;
    // A state no transition names (and not initial) is never marked: a
    // weight on it alone is an invariant that the target exceeds.
    const std::optional<unsigned> shared = named_->shared(target.shared);
    if (!shared)
        return weigh_only({false, target.shared});
    std::vector<relax_threads_t> locals;
    for (const thread_count_t& e : target.locals) {
        if (e.local >= sys_.L)
            return std::nullopt;
        const std::optional<unsigned> local = named_->local(e.local);
        if (!local)
            return weigh_only({true, e.local});
        locals.push_back({*local, e.count});
    }
    // Dense numbers follow first mention, so translation can upset the order: if local 7 became 0
    // and local 3 became 1, a target listing 3, 7 turns into 1, 0.
    std::sort(locals.begin(), locals.end(),
              [](const relax_threads_t& a, const relax_threads_t& b) { return a.local < b.local; });
    const relax_answer_t a = r_->query({*shared, locals}, true);
    // A query the stop cut short says nothing about the target.
    if (!a.ruled_out && stop_ && stop_())
        throw work_stopped_t();
    if (!a.ruled_out)
        return std::nullopt;
    // A target that was ruled out gets here even if the stop holds by now, since a finished
    // certificate stands on its own.
    std::vector<witness_relax_stage_t> stages;
    for (const relax_stage_t& s : a.certificate.stages) {
        witness_relax_stage_t out;
        out.invariant = s.kind == relax_stage_t::invariant;
        for (unsigned p : s.places)
            out.unmarked.push_back(named_->place(p));
        for (const auto& [p, weight] : s.weights)
            out.weights.emplace_back(named_->place(p), weight);
        // Sorted only after mapping back, so the order is by the file's numbers, shared states
        // before locals, and not by first mention.
        std::sort(out.unmarked.begin(), out.unmarked.end(), place_less);
        std::sort(out.weights.begin(), out.weights.end(),
                  [](const auto& x, const auto& y) { return place_less(x.first, y.first); });
        stages.push_back(std::move(out));
    }
    return stages;
}

std::optional<witness_t> relaxation_witness(const tts_system_t& sys, const witness_problem_t& problem,
                                            const std::function<bool()>& stop)
{
    relaxation_prover prover(sys, problem, stop);
    std::optional<std::vector<witness_relax_stage_t>> stages = prover.rule_out(problem.target);
    if (!stages)
        return std::nullopt;
    witness_t w;
    w.problem = problem;
    w.verdict = witness_verdict_t::safe;
    w.has_relaxation = true;
    w.relaxation = std::move(*stages);
    return w;
}

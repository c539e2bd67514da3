/*
 * Answers open questions from markings that are actually reached, first by one breadth-first
 * exploration and then by random walks. Both feed the same observer, which tests each marking
 * against the open questions and closes a question once it holds a run as evidence. Bound
 * questions are gathered in two halves, a largest sum with its run and a proved upper limit, which
 * settle_bound joins. Conclusions from absence are drawn only after an exploration reports itself
 * complete.
 */
#include "contest/exploration_stage.h"

#include "explore/breadth_first.h"
#include "explore/explore_net.h"
#include "explore/random_walk.h"
#include "mcc/mcc_evaluate.h"

#include <unordered_map>

namespace {

contest_fact_t run_fact(std::vector<unsigned> transitions, int about = -1)
{
    contest_fact_t f;
    f.kind = contest_fact_t::run;
    f.about = about;
    f.transitions = std::move(transitions);
    return f;
}

contest_fact_t explored_fact(std::uint64_t markings, int about = -1)
{
    contest_fact_t f;
    f.kind = contest_fact_t::explored;
    f.about = about;
    f.markings = markings;
    return f;
}

// Shows every marking met to the open questions.
class contest_observer_t : public explore_observer_t
{
public:
    contest_observer_t(contest_run_t& run, const char* technique) : run_(run), technique_(technique) {}

    bool marking(const explore_seen_t& seen) override
    {
        // Copied once per marking; show, raise_lower and find_pump all read `m_` for the marking
        // at hand, so it must be filled before they run.
        m_.assign(seen.tokens.begin(), seen.tokens.end());
        for (contest_question_t& q : run_.questions)
            if (q.open())
                show(q, seen);
        return run_.open() > 0;
    }

    bool enabled(const explore_seen_t& seen, std::span<const unsigned> transitions) override
    {
        for (contest_question_t& q : run_.questions)
            if (q.open() && q.kind == contest_kind_t::quasi_liveness)
                note_enabled(q, seen, transitions);
        return run_.open() > 0;
    }

    // The runs to the largest sums an exploration saw, rebuilt while its
    // store still holds them.
    void keep_lower_runs(const marking_store_t& store)
    {
        // The ids mean something only in the store of this exploration, so they are turned into
        // transition runs here and then dropped. The keys point into `run.questions`, which must
        // not grow while the observer lives.
        for (auto& [q, id] : lower_ids_)
            q->lower_run = store_run(store, id);
        lower_ids_.clear();
    }

private:
    void show(contest_question_t& q, const explore_seen_t& seen)
    {
        switch (q.kind) {
        case contest_kind_t::reachability:
            if (mcc_evaluate(run_.net, q.c.target, m_)) {
                contest_evidence_t e;
                e.facts.push_back(run_fact(seen_run(seen)));
                run_.close(q, mcc_truth_answer(mcc_answer_from(q.c, true)), technique_, std::move(e));
            }
            break;
        case contest_kind_t::bound:
            raise_lower(q, seen);
            break;
        case contest_kind_t::one_safe:
            // Cones of this question are indexed by place, so the run is filed under p. One place
            // with two tokens already refutes the claim, hence the scan stops at the first.
            for (std::size_t p = 0; p < m_.size(); ++p)
                if (m_[p] >= 2) {
                    q.cone_shown[p] = run_fact(seen_run(seen), static_cast<int>(p));
                    settle_cones(run_, q, technique_);
                    break;
                }
            break;
        case contest_kind_t::quasi_liveness:
            break; // by the enabled transitions
        }
    }

    void raise_lower(contest_question_t& q, const explore_seen_t& seen)
    {
        const mcc_wide_t sum = mcc_tokens_of(q.c.bound_places, m_);
        // Only a strictly larger sum counts, so among markings with equal sums the first one met
        // supplies the run.
        if (sum <= q.lower)
            return;
        // The sum is computed in a wider type and saturates here: a sum of 2^64 is kept as 2^64 -
        // 1 instead of wrapping to 0.
        q.lower = sum > ~std::uint64_t(0) ? ~std::uint64_t(0) : static_cast<std::uint64_t>(sum);
        const bool meets = q.upper && q.upper->certificate.bound == q.lower;
        // A run is built at once when it is needed now, to settle the bound, or when the marking
        // comes from a walk. Otherwise only the id is noted, which spares rebuilding a run for
        // every small raise. Erasing the noted id matters: keep_lower_runs would otherwise replace
        // this run with one to a smaller sum.
        if (seen.in_walk || meets) {
            q.lower_run = seen_run(seen);
            lower_ids_.erase(&q);
        } else {
            lower_ids_[&q] = seen.id;
        }
        if (meets) {
            settle_bound(run_, q, technique_);
            return;
        }
        // No bound proved: look for a pump each time the sum has doubled.
        std::uint64_t& checked = pump_checked_[&q];
        // `checked` starts at 0, so if the sum rises by one each time the search runs at 1, 3, 7,
        // 15 and so on. This keeps the walk back through the ancestors rare while the sum climbs.
        if (!q.upper && !seen.in_walk && q.lower >= 2 * checked + 1) {
            checked = q.lower;
            find_pump(q, seen);
        }
    }

    // An earlier marking on the run to this one that it covers, with fewer
    // tokens on the bounded places: the transitions between them fire again
    // from here (firing is monotone) and raise the sum each time, so the
    // places are unbounded.
    void find_pump(contest_question_t& q, const explore_seen_t& seen)
    {
        const marking_store_t& store = *seen.store;
        std::vector<tokens_t> earlier(store.places());
        const mcc_wide_t sum = mcc_tokens_of(q.c.bound_places, m_);
        std::size_t steps = 0;
        // Follows parent links from the nearest ancestor towards the initial marking. The marking
        // itself is skipped, because a pump needs at least one transition.
        for (marking_id_t a = store.parent(seen.id); a != no_marking && steps < max_pump_steps; a = store.parent(a), ++steps) {
            store.decode(a, earlier.data());
            // Both conditions are needed: covering lets the transitions fire again, and the
            // strictly smaller sum makes each repetition add tokens. From (1,0) to (1,2) with the
            // second place bounded, the sum grows by 2 each time.
            if (!covered_by(earlier, m_) || mcc_tokens_of(q.c.bound_places, mcc_marking_t(earlier.begin(), earlier.end())) >= sum)
                continue;
            std::vector<unsigned> prefix = store_run(store, a);
            // The ancestor's run is a prefix of the run to this marking, so cutting it off leaves
            // the pump: a prefix of 2 transitions and a whole run of 5 give a pump of the last 3.
            std::vector<unsigned> whole = seen_run(seen);
            contest_evidence_t e;
            contest_fact_t pump = run_fact(std::vector<unsigned>(whole.begin() + static_cast<long>(prefix.size()), whole.end()));
            pump.kind = contest_fact_t::pump;
            e.facts.push_back(run_fact(std::move(prefix)));
            e.facts.push_back(std::move(pump));
            run_.close(q, mcc_unbounded_answer(), technique_, std::move(e));
            return;
        }
    }

    static bool covered_by(const std::vector<tokens_t>& a, const mcc_marking_t& b)
    {
        for (std::size_t p = 0; p < a.size(); ++p)
            if (a[p] > b[p])
                return false;
        return true;
    }

    void note_enabled(contest_question_t& q, const explore_seen_t& seen, std::span<const unsigned> transitions)
    {
        std::size_t& shown = enabled_count_[&q];
        for (const unsigned t : transitions)
            if (!q.cone_shown[t]) {
                // The first marking that enables t supplies its evidence; later ones leave it
                // alone, so no transition is counted twice.
                q.cone_shown[t] = run_fact(seen_run(seen), static_cast<int>(t));
                ++shown;
            }
        if (shown == q.cone_shown.size())
            settle_cones(run_, q, technique_);
    }

    contest_run_t& run_;
    const char* technique_;
    mcc_marking_t m_;
    std::unordered_map<contest_question_t*, marking_id_t> lower_ids_;
    std::unordered_map<contest_question_t*, std::size_t> enabled_count_;
    std::unordered_map<contest_question_t*, std::uint64_t> pump_checked_; // the sum last looked for a pump at
    static constexpr std::size_t max_pump_steps = 100000;                 // earlier markings looked at, at most
};

// Every reachable marking was met: the open questions are answered by what
// was not seen.
void answer_from_complete(contest_run_t& run, std::uint64_t markings)
{
    for (contest_question_t& q : run.questions) {
        if (!q.open())
            continue;
        contest_evidence_t e;
        switch (q.kind) {
        case contest_kind_t::reachability:
            e.facts.push_back(explored_fact(markings));
            run.close(q, mcc_truth_answer(mcc_answer_from(q.c, false)), "EXPLICIT", std::move(e));
            break;
        case contest_kind_t::bound:
            settle_bound(run, q, "EXPLICIT", markings);
            break;
        case contest_kind_t::one_safe:
            e.facts.push_back(explored_fact(markings));
            run.close(q, mcc_truth_answer(true), "EXPLICIT", std::move(e));
            break;
        case contest_kind_t::quasi_liveness:
            // One transition that was never enabled is enough for FALSE, and its index goes into
            // the fact. The break also matters because `e` has been moved from.
            for (std::size_t t = 0; t < q.cone_shown.size(); ++t)
                if (!q.cone_shown[t]) {
                    e.facts.push_back(explored_fact(markings, static_cast<int>(t)));
                    run.close(q, mcc_truth_answer(false), "EXPLICIT", std::move(e));
                    break;
                }
            break;
        }
    }
}

bool wants_markings(const contest_run_t& run) { return run.open() > 0; }

} // namespace

void settle_bound(contest_run_t& run, contest_question_t& q, const char* technique, std::uint64_t explored)
{
    if (!q.open())
        return;
    contest_evidence_t e;
    // Zero means that no complete exploration backs the call. Then the certificate must equal the
    // largest sum seen: an upper bound of 4 with `lower` 4 closes the question, with `lower` 3 it
    // stays open. After a complete exploration the largest sum is itself the bound, and no
    // certificate is used.
    if (explored != 0) {
        e.facts.push_back(explored_fact(explored));
    } else if (q.upper && q.upper->certificate.bound == q.lower) {
        contest_fact_t f;
        f.kind = contest_fact_t::bound;
        f.bound_certificate = q.upper->certificate;
        e.facts.push_back(std::move(f));
    } else {
        return;
    }
    // The other half of the evidence: a run that reaches the sum. It is empty when the initial
    // marking already has it.
    e.facts.push_back(run_fact(q.lower_run));
    run.close(q, mcc_bound_answer(q.lower), technique, std::move(e));
}

void answer_by_exploration(contest_run_t& run, contest_clock_t::time_point stage_deadline, std::uint64_t max_bytes)
{
    if (!wants_markings(run) || run.over(stage_deadline))
        return;
    const explore_net_t net = compile_net(run.net);
    contest_observer_t observer(run, "EXPLICIT");
    explore_settings_t budget;
    budget.max_bytes = max_bytes;
    budget.stop = [&run, stage_deadline] { return run.over(stage_deadline); };
    exploration_t x = explore_breadth_first(net, &observer, budget);
    // Must come before answer_from_complete, since settle_bound puts `lower_run` into the
    // evidence. It is also done for an exploration cut short, so that a later stage can still use
    // the sums found.
    if (x.store)
        observer.keep_lower_runs(*x.store);
    // An exploration stopped by time or memory says nothing about the markings it did not reach,
    // so what is open then stays open.
    if (x.result.complete())
        answer_from_complete(run, x.result.markings);
}

void answer_by_walks(contest_run_t& run, contest_clock_t::time_point stage_deadline, std::uint64_t seed)
{
    if (!wants_markings(run) || run.over(stage_deadline))
        return;
    const explore_net_t net = compile_net(run.net);
    // No call to keep_lower_runs follows the walks, because raise_lower stores the run itself for
    // markings met in a walk. Walks also never prove absence, so nothing is concluded when they
    // end.
    contest_observer_t observer(run, "RANDOM_WALK");
    walk_settings_t settings;
    settings.seed = seed;
    settings.stop = [&run, stage_deadline] { return run.over(stage_deadline); };
    random_walks(net, &observer, settings);
}

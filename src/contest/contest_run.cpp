/*
 * Keeps the shared state of a run while stages answer its questions. A stage either calls close
 * with a finished answer, or stores facts about single cones and lets settle_cones work out
 * whether they decide the question; that path ends in close too. Stages poll over to learn when to
 * give up.
 */
#include "contest/contest_run.h"

#include <algorithm>
#include <ostream>

std::size_t contest_run_t::open() const
{
    return static_cast<std::size_t>(
        std::count_if(questions.begin(), questions.end(), [](const contest_question_t& q) { return q.open(); }));
}

double contest_run_t::elapsed() const
{
    return std::chrono::duration<double>(contest_clock_t::now() - start).count();
}

void contest_run_t::close(contest_question_t& q, const mcc_answer_t& answer, const std::string& technique,
                          contest_evidence_t evidence)
{
    if (q.answer)
        return; // the first answer stands
    q.answer = answer;
    q.techniques = {technique};
    q.evidence = std::move(evidence);
    q.seconds = elapsed();
    // Without a stream, or when no line can be made for the answer, the question is still closed,
    // just silently.
    if (out)
        if (const std::optional<std::string> line = mcc_answer_line(answer_id(*this, q), answer, q.techniques))
            *out << *line << std::endl; // flushed: the contest reads each answer as it comes
}

bool contest_run_t::over(contest_clock_t::time_point stage_deadline) const
{
    // The earlier deadline wins: a stage given 30 seconds in a run with 20 left ends after 20. The
    // run's default deadline, the largest time point, leaves the stage's own in force.
    return (stopped && stopped()) || contest_clock_t::now() >= std::min(stage_deadline, deadline);
}

std::string answer_id(const contest_run_t& run, const contest_question_t& q)
{
    if (q.kind == contest_kind_t::one_safe || q.kind == contest_kind_t::quasi_liveness)
        return std::string(mcc_examination_name(run.examination));
    return q.id;
}

namespace {

// Every cone's fact.
contest_evidence_t every_cone(const std::vector<std::optional<contest_fact_t>>& facts)
{
    contest_evidence_t e;
    for (const std::optional<contest_fact_t>& f : facts)
        if (f)
            e.facts.push_back(*f);
    return e;
}

} // namespace

void settle_cones(contest_run_t& run, contest_question_t& q, const std::string& technique)
{
    if (!q.open())
        return;
    // The two kinds mirror each other: one reachable cone makes OneSafe false, one unreachable
    // cone makes QuasiLiveness false. After this choice the same two loops serve both.
    const bool safety = q.kind == contest_kind_t::one_safe; // FALSE when a cone is reachable
    const std::vector<std::optional<contest_fact_t>>& deciding = safety ? q.cone_shown : q.cone_ruled_out;
    const std::vector<std::optional<contest_fact_t>>& confirming = safety ? q.cone_ruled_out : q.cone_shown;
    for (const std::optional<contest_fact_t>& f : deciding)
        if (f) {
            run.close(q, mcc_truth_answer(false), technique, contest_evidence_t{{*f}});
            return;
        }
    // A single cone without a fact keeps the question open for a later stage. The list needs its
    // slot per cone beforehand, since an empty list passes both loops and closes the question as
    // TRUE.
    for (const std::optional<contest_fact_t>& f : confirming)
        if (!f)
            return;
    run.close(q, mcc_truth_answer(true), technique, every_cone(confirming));
}

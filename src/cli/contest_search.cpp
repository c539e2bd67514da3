/*
 * Answers a contest run's open questions by asking the engines, one child process per search. The
 * questions are first split into items; each item becomes a net whose target is its cones, and the
 * child's verdict counts only once its evidence has been read and checked again here on that same
 * net. Checked evidence becomes a fact that either closes the question or marks one cone as shown
 * or ruled out, after which settle_cones is called. Items run in order and share the time left
 * until the deadline.
 */
#include "cli/contest_search.h"

#include "check/net_check.h"
#include "check/net_witness.h"
#include "cli/search_child.h"
#include "mcc/mcc_answer.h"
#include "mcc/mcc_classify.h"
#include "mcc/mcc_search_net.h"
#include "netcert/net_certificate.h"
#include "netcert/net_certificate_check.h"
#include "run/coordination.h"

#include <cmath>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace {

// One search: a question, and for QuasiLiveness the transition asked about.
struct search_item_t {
    std::size_t question = 0;
    // -1 asks about all the question's cones together; otherwise this indexes cones, cone_shown
    // and cone_ruled_out alike.
    int about = -1;
};

// Keeps out questions whose cones mcc_search_net cannot turn into a net: item_net later
// dereferences that function's result without testing it. The net passed here is empty because the
// answer wanted is only whether there is a result.
bool searchable(const contest_question_t& q)
{
    if (!q.open())
        return false;
    switch (q.kind) {
    case contest_kind_t::reachability:
        return q.c.shape == mcc_shape_t::coverability && mcc_search_net({}, q.c.cones).has_value();
    case contest_kind_t::one_safe:
    case contest_kind_t::quasi_liveness:
        return mcc_search_net({}, q.cones).has_value();
    case contest_kind_t::bound:
        return false;
    }
    return false;
}

std::vector<search_item_t> items_of(const contest_run_t& run)
{
    std::vector<search_item_t> items;
    for (std::size_t i = 0; i < run.questions.size(); ++i) {
        const contest_question_t& q = run.questions[i];
        if (!searchable(q))
            continue;
        if (q.kind != contest_kind_t::quasi_liveness) {
            items.push_back({i, -1});
            continue;
        }
        // One item per cone still undecided: with 5 cones, 2 shown and 1 ruled out, 2 items are
        // added.
        for (std::size_t t = 0; t < q.cones.size(); ++t)
            if (!q.cone_shown[t] && !q.cone_ruled_out[t])
                items.push_back({i, static_cast<int>(t)});
    }
    return items;
}

// The items are listed before the first search, so an earlier answer may have closed the question
// or decided this cone since. For about = -1 the cast gives a huge index, but the test on
// item.about comes first and keeps it from being used.
bool item_open(const contest_question_t& q, const search_item_t& item)
{
    if (!q.open())
        return false;
    const std::size_t t = static_cast<std::size_t>(item.about);
    return item.about < 0 || (!q.cone_shown[t] && !q.cone_ruled_out[t]);
}

// The net the engines are asked about: the target as its cones.
petri_net_t item_net(const contest_run_t& run, const contest_question_t& q, const search_item_t& item)
{
    mcc_cone_set_t cones;
    if (q.kind == contest_kind_t::reachability)
        cones = q.c.cones;
    else if (item.about < 0)
        cones = q.cones;
    else
        cones = {q.cones[static_cast<std::size_t>(item.about)]};
    return *mcc_search_net(run.net, cones);
}

// The run of a net witness, checked on `net`, with the index of the cone
// it covers; none when it fails the check.
std::optional<std::pair<contest_fact_t, std::size_t>> run_fact(const petri_net_t& net, const std::string& text,
                                                               const stop_fn_t& stop)
{
    std::istringstream in(text);
    const net_witness_t w = read_net_witness(in, stop);
    // The witness must pass on the net the child was asked about, because its cone and rule
    // numbers refer to that net. They are then mapped to indexes, and one that maps to none
    // discards the whole run.
    if (!check_net_witness(net, w, stop).empty())
        return std::nullopt;
    const std::optional<std::size_t> cone = mcc_search_index(w.cone, net.cones.size());
    if (!cone)
        return std::nullopt;
    contest_fact_t f;
    f.kind = contest_fact_t::run;
    for (const unsigned line : w.rules) {
        const std::optional<std::size_t> t = mcc_search_index(line, net.transitions.size());
        if (!t)
            return std::nullopt;
        f.transitions.push_back(static_cast<unsigned>(*t));
    }
    return std::make_pair(std::move(f), *cone);
}

// A net certificate, checked on `net`, as the fact that embeds it.
std::optional<contest_fact_t> certificate_fact(const petri_net_t& net, const std::string& text, const stop_fn_t& stop)
{
    std::istringstream in(text);
    const net_certificate_t c = read_net_certificate(in, stop);
    if (!check_net_certificate(net, c, stop).empty())
        return std::nullopt;
    // The fact holds the certificate written out again from the parsed form that passed the check,
    // not the child's own text.
    std::ostringstream out;
    write_net_certificate(out, c, stop);
    contest_fact_t f;
    f.kind = contest_fact_t::certificate;
    f.certificate_text = out.str();
    return f;
}

void answer_reachable(contest_run_t& run, contest_question_t& q, const search_item_t& item, contest_fact_t fact,
                      std::size_t cone, const std::string& technique)
{
    if (q.kind == contest_kind_t::reachability) {
        run.close(q, mcc_truth_answer(mcc_answer_from(q.c, true)), technique, {{std::move(fact)}});
        return;
    }
    // An item over all cones learns only from the run which cone was covered; an item for one cone
    // already knows its index in the question, whereas the run's index counts within the one-cone
    // net.
    const std::size_t about = item.about < 0 ? cone : static_cast<std::size_t>(item.about);
    fact.about = static_cast<int>(about);
    q.cone_shown[about] = std::move(fact);
    settle_cones(run, q, technique);
}

void answer_unreachable(contest_run_t& run, contest_question_t& q, const search_item_t& item, contest_fact_t fact,
                        const std::string& technique)
{
    if (q.kind == contest_kind_t::reachability) {
        run.close(q, mcc_truth_answer(mcc_answer_from(q.c, false)), technique, {{std::move(fact)}});
    } else if (q.kind == contest_kind_t::one_safe) {
        run.close(q, mcc_truth_answer(true), technique, {{std::move(fact)}}); // every place at once
    } else {
        // Only quasi-liveness items get here, since searchable drops bounds and the branches above
        // take the other kinds, so item.about is a real index and not -1.
        fact.about = item.about;
        q.cone_ruled_out[static_cast<std::size_t>(item.about)] = std::move(fact);
        settle_cones(run, q, technique);
    }
}

// The child's verdict as the question's answer, once its evidence holds on
// `net`.
void apply(contest_run_t& run, contest_question_t& q, const search_item_t& item, const petri_net_t& net,
           const search_child_result_t& r, const stop_fn_t& stop)
{
    const std::string technique = r.decided_by == "relaxation" ? "LP_APPROX" : "EXPLICIT";
    // A failed check, unreadable evidence or a stop in mid-check leaves the question as it was, so
    // a later item can still be tried if time remains.
    try {
        if (r.status == search_child_result_t::unsafe) {
            if (auto f = run_fact(net, r.evidence, stop))
                answer_reachable(run, q, item, std::move(f->first), f->second, technique);
        } else if (r.status == search_child_result_t::safe) {
            if (auto f = certificate_fact(net, r.evidence, stop))
                answer_unreachable(run, q, item, std::move(*f), technique);
        }
    } catch (const std::runtime_error&) {
        // evidence that cannot be read gives no answer
    } catch (const work_stopped_t&) {
        // the run must end: no answer
    }
}

double seconds_until(contest_clock_t::time_point t)
{
    return std::chrono::duration<double>(t - contest_clock_t::now()).count();
}

} // namespace

void answer_by_search(contest_run_t& run, contest_clock_t::time_point deadline, unsigned memory_mb)
{
    const std::vector<search_item_t> items = items_of(run);
    const stop_fn_t stop = [&run, deadline] { return run.over(deadline) || !first_interrupt.load(); };
    for (std::size_t i = 0; i < items.size() && !stop(); ++i) {
        contest_question_t& q = run.questions[items[i].question];
        if (!item_open(q, items[i]))
            continue;
        const double left = seconds_until(deadline);
        // Equal share of the time left among this item and those after it, worked out anew each
        // round so that time an early finish saves passes on. With 60 seconds and 4 items left,
        // each gets 15.
        const double share = left / static_cast<double>(items.size() - i);
        if (left < 1)
            break;
        search_child_limits_t limits;
        // Whole seconds, at least 1: 10 seconds for 20 items is a share of 0.5, raised to 1, so
        // the last items may go unasked.
        limits.seconds = static_cast<unsigned>(std::max(1.0, std::floor(share)));
        // One second beyond the child's own limit, but not past the deadline: a limit of 15 gives
        // 16, or 15.4 when only 15.4 seconds are left.
        limits.kill_after = std::min(limits.seconds + 1.0, left);
        limits.memory_mb = memory_mb;
        const petri_net_t search_net = item_net(run, q, items[i]);
        const search_child_result_t r = run_search_child(search_net, answer_id(run, q), limits, stop);
        apply(run, q, items[i], search_net, r, stop);
    }
}

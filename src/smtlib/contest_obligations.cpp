/*
 * Turns each answered question into SMT-LIB text by choosing, from the question's kind and the
 * answer given, which claims have to hold. write_contest_obligations builds one exporter_t and
 * passes it through block, which sends the question to net_examination, upper_bound or
 * reachability; these pick the claims and end in a run, pump, refutation, bound or certificate
 * writer. Input that does not fit goes to write_refused, so it leaves a failing obligation rather
 * than silence. Certificates go to the same stream through a second writer, whose counts are
 * gathered apart and added at the end.
 */
#include "smtlib/contest_obligations.h"

#include "mcc/mcc_classify.h"
#include "mcc/mcc_enabling.h"
#include "mcc/mcc_examination.h"
#include "mcc/mcc_net_examinations.h"
#include "mcc/mcc_search_net.h"
#include "netcert/net_certificate.h"
#include "smtlib/contest_facts.h"
#include "smtlib/contest_terms.h"
#include "smtlib/net_obligations.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

using net_terms::num;
using net_terms::terms_t;

namespace {

// State shared by the functions below for one export. It refers to the writer, the instance, the
// stream and the stop condition, so these must outlive it, and write_contest_obligations fills it
// by position, so the order of the members matters.
struct exporter_t {
    smt_writer& out;
    const contest_instance_t& in;
    contest_net_t net;
    std::ostream& os;         // the stream `out` writes, for a certificate's own writer
    const smt_stop_t& stop;
    std::size_t explorations = 0;
    smt_counts_t certificates; // the obligations the certificates' writers wrote
};

std::string block_name(const contest_block_t& b)
{
    return b.question + " " + b.answer + " (evidence line " + num(b.line) + ")";
}

// Counts the exploration and leaves a comment but opens no obligation, so solving the whole output
// says nothing about this claim.
void left_to_checker(exporter_t& x, const std::string& what, const contest_claim_t& c)
{
    ++x.explorations;
    x.out.comment(what + ": a complete exploration of " + num(c.markings) + " markings (evidence line " + num(c.line) +
                  ") carries no markings to state; only kestrel-check's own re-exploration checks it");
}

// The first claim of the kind in evidence order, later ones of that kind being ignored, or null.
// The pointer leads into the block and lasts only as long as it does.
const contest_claim_t* claim_of(const contest_block_t& b, contest_claim_t::kind_t kind)
{
    for (const contest_claim_t& c : b.claims)
        if (c.kind == kind)
            return &c;
    return nullptr;
}

// A certificate of the searches: the net certificate's own obligations, on
// the net rebuilt with the target's cones (never a target the evidence
// brings), written between this export's obligations.
void write_certificate_fact(exporter_t& x, const std::string& what, const contest_claim_t& c,
                            const mcc_cone_set_t* cones)
{
    // Missing cones and a net that cannot be built from them both end as an empty optional, so one
    // refusal serves for both.
    const std::optional<petri_net_t> net = cones ? mcc_search_net(x.in.net, *cones) : std::nullopt;
    if (!net)
        return write_refused(x.out, what, "a certificate is about cones over single places, which this target has not "
                                          "(evidence line " + num(c.line) + ")");
    net_certificate_t certificate;
    try {
        // The text is parsed before anything about it is written, so an unreadable certificate
        // yields just the one refused obligation.
        std::istringstream in(c.certificate_text);
        certificate = read_net_certificate(in);
    } catch (const std::runtime_error& e) {
        return write_refused(x.out, what, std::string("the certificate cannot be read: ") + e.what());
    }
    x.out.comment(what + ": the certificate at evidence line " + num(c.line) +
                  ", over the net with the target's cones (transition i on line i + 1, cone j on line j + 1)");
    // This call opens its own smt_writer on x.os, so x.out does not count what it writes; without
    // the two additions below the final totals would be too low.
    const smt_counts_t n = write_net_certificate_obligations(x.os, *net, certificate, x.stop);
    x.certificates.obligations += n.obligations;
    x.certificates.expect_sat += n.expect_sat;
}

// What proves the target unreachable: a refutation, a certificate (when the
// target's cones are known) or an exploration, the first of them the block
// has (as the checker takes them); false when none.
bool rule_out(exporter_t& x, const std::string& what, const contest_claim_t& c, const end_condition_t& target,
              const mcc_cone_set_t* cones)
{
    // True means that something was written for the claim, even if only a comment or a refusal, so
    // the caller adds no refusal of its own. False means that nothing was written and the caller
    // has to refuse.
    switch (c.kind) {
    case contest_claim_t::refuted:
        write_refutation_fact(x.out, x.net, what, c, target);
        return true;
    case contest_claim_t::certificate:
        write_certificate_fact(x, what, c, cones);
        return true;
    case contest_claim_t::explored:
        left_to_checker(x, what, c);
        return true;
    case contest_claim_t::run:
    case contest_claim_t::bounded:
    case contest_claim_t::pump:
        break; // they show markings; they rule none out
    }
    return false;
}

// Reduces both forms of question to whether some marking meets a target, then asks for a run when
// the answer implies yes and for a proof of unreachability when it implies no.
void reachability(exporter_t& x, const mcc_question_t& q, const contest_block_t& b)
{
    const std::string what = block_name(b);
    if (b.answer != "TRUE" && b.answer != "FALSE")
        return write_refused(x.out, what, "the answer of a reachability question is TRUE or FALSE");
    const bool ef = q.ask == mcc_ask_t::reachable;
    // EF answered TRUE and AG answered FALSE both claim a reachable target: for AG FALSE, false ==
    // false gives true, and the run must end where the formula fails. AG TRUE gives false == true,
    // so the failing markings must be ruled out.
    const bool reachable = ef == (b.answer == "TRUE");
    // The target: where the formula holds (EF) or fails (AG).
    const end_condition_t target = [&](const terms_t& m) {
        const std::string f = contest_terms::formula_term(x.in.net, q.formula, m);
        return ef ? f : smt_not(f);
    };
    if (reachable) {
        if (const contest_claim_t* run = claim_of(b, contest_claim_t::run))
            return write_run_fact(x.out, x.net, what + ", the target reached", *run, target);
        return write_refused(x.out, what, "no run shows the marking the answer says is reachable");
    }
    // An exploration is taken before a certificate and a certificate before a refutation, wherever
    // they stand in the block; the claims not chosen are not written.
    const contest_claim_t* c = claim_of(b, contest_claim_t::explored);
    if (!c)
        c = claim_of(b, contest_claim_t::certificate);
    if (!c)
        c = claim_of(b, contest_claim_t::refuted);
    const mcc_classification_t shape = mcc_classify(x.in.net, q);
    // Only a target of coverability shape has cones. For others the pointer is null, and a
    // certificate is then refused in write_certificate_fact. It points into `shape`, which must
    // live until rule_out returns.
    const mcc_cone_set_t* cones = shape.shape == mcc_shape_t::coverability ? &shape.cones : nullptr;
    if (!c || !rule_out(x, what + ", the target unreachable", *c, target, cones))
        write_refused(x.out, what, "no evidence shows the target unreachable");
}

// A finite answer needs two halves: a run to a marking with at least that many tokens, and a proof
// that no marking has more. For answer 3 these say >= 3 and <= 3, which together fix the bound;
// either alone would leave it open.
void upper_bound(exporter_t& x, const mcc_question_t& q, const contest_block_t& b)
{
    const std::string what = block_name(b);
    const contest_claim_t* run = claim_of(b, contest_claim_t::run);
    if (b.answer == "inf") {
        const contest_claim_t* pump = claim_of(b, contest_claim_t::pump);
        if (!run || !pump)
            return write_refused(x.out, what, "an unbounded answer needs a run and a pump after it");
        return write_pump_fact(x.out, x.net, what + ", unbounded", *run, *pump, q.bound_places);
    }
    // Digits alone are accepted, so a sign or a space is refused. Nineteen digits are at most
    // 9999999999999999999, below the 64-bit limit of 18446744073709551615, so stoull cannot
    // overflow.
    if (b.answer.empty() || b.answer.find_first_not_of("0123456789") != std::string::npos || b.answer.size() > 19)
        return write_refused(x.out, what, "the answer of a bound question is a number");
    const std::uint64_t answer = std::stoull(b.answer);
    if (!run)
        return write_refused(x.out, what, "no run reaches a marking with as many tokens as the bound");
    // Reaching more than the answer also passes here; it is the second half that excludes it.
    write_run_fact(x.out, x.net, what + ", the bound reached", *run, [&](const terms_t& m) {
        return smt_op(">=", contest_terms::tokens_term(q.bound_places, m), num(answer));
    });
    if (const contest_claim_t* e = claim_of(b, contest_claim_t::explored))
        return left_to_checker(x, what + ", no marking above the bound", *e);
    if (const contest_claim_t* c = claim_of(b, contest_claim_t::bounded))
        return write_bound_fact(x.out, x.net, what + ", no marking above the bound", *c, q.bound_places, answer);
    write_refused(x.out, what, "nothing proves that no marking holds more");
}

// OneSafe: the place holds two tokens; QuasiLiveness: the transition is enabled.
end_condition_t item_holds(const exporter_t& x, bool place, unsigned i)
{
    if (place)
        return [i](const terms_t& m) { return smt_op(">=", m(i), "2"); };
    // The condition keeps a pointer into the instance's transitions, so it must not outlive the
    // instance. The index has to be in range, which about ensures for its callers.
    const petri_transition_t* t = &x.in.net.transitions[i];
    return [t](const terms_t& m) { return contest_terms::enabled_term(*t, m); };
}

// The place or transition a claim is about, by id; false (refused) when
// the net has none such.
bool about(exporter_t& x, const std::string& what, const contest_claim_t& c, bool place, unsigned& i)
{
    const std::string& name = place ? c.about_place : c.about_transition;
    const auto& table = place ? x.net.place : x.net.transition;
    const auto it = table.find(name);
    if (it == table.end()) {
        write_refused(x.out, what, std::string("the evidence is about ") + (place ? "a place" : "a transition") +
                                       " the net does not have (\"" + name + "\", evidence line " + num(c.line) + ")");
        return false;
    }
    // `i` is set only on success; after false it must not be used, and the refusal is already
    // written.
    i = it->second;
    return true;
}

std::string item_name(const exporter_t& x, bool place, unsigned i)
{
    return place ? "place " + x.in.net.places[i] : "transition " + x.in.net.transitions[i].id;
}

// One place or transition shown (a run to where it holds) or ruled out.
void item(exporter_t& x, const std::string& what, const contest_claim_t& c, bool place, bool by_runs)
{
    unsigned i = 0;
    if (!about(x, what, c, place, i))
        return;
    const std::string about_item = what + ", " + item_name(x, place, i);
    // Evidence that the item holds must be a run to a marking where it does; otherwise the claim
    // has to rule such markings out.
    if (by_runs) {
        if (c.kind != contest_claim_t::run) // the checker replays the claim's transitions as a run
            x.out.comment(about_item + ": the evidence at line " + num(c.line) + " is read as a run");
        return write_run_fact(x.out, x.net, about_item, c, item_holds(x, place, i));
    }
    // For a place the target is one cone with a single atom, at least 2 tokens in place i, the
    // same condition that item_holds states as a term. The two must agree, since a certificate is
    // stated over the cones and a refutation over the term.
    const mcc_cone_set_t cones = {place ? mcc_cone_t{{mcc_sum_atom_t{{i}, 2}}} : mcc_enabling_cone(x.in.net, i)};
    if (!rule_out(x, about_item, c, item_holds(x, place, i), &cones))
        write_refused(x.out, about_item, "this evidence cannot rule a place or transition out (evidence line " +
                                             num(c.line) + ")");
}

void net_examination(exporter_t& x, const contest_block_t& b, bool one_safe)
{
    const std::string what = block_name(b);
    if (b.answer != "TRUE" && b.answer != "FALSE")
        return write_refused(x.out, what, "the answer is TRUE or FALSE");
    const bool answer = b.answer == "TRUE";
    // The two examinations are mirror images: OneSafe TRUE says no place ever holds two tokens,
    // QuasiLiveness TRUE says each transition is enabled somewhere. So one_safe != answer picks
    // runs for true != false and false != true, and proofs of absence for the other two cases.
    const bool by_runs = one_safe != answer; // OneSafe FALSE, QuasiLiveness TRUE
    if (!answer) { // one place (OneSafe FALSE) or one transition (QuasiLiveness FALSE) decides
        if (b.claims.empty())
            return write_refused(x.out, what, "no evidence");
        // Only the first claim is read, since a single item settles a FALSE answer; further claims
        // in the block are ignored.
        const contest_claim_t& c = b.claims.front();
        if (!one_safe && c.kind == contest_claim_t::explored && c.about_transition.empty())
            return write_refused(x.out, what, "an exploration must say which transition it never enabled");
        return item(x, what, c, one_safe, by_runs);
    }
    // An exploration that names no place speaks for all of them, but only as the block's sole
    // claim. Beside other claims it falls through to the loop, where each claim is looked up by
    // its place.
    if (one_safe && b.claims.size() == 1 && b.claims.front().kind == contest_claim_t::explored &&
        b.claims.front().about_place.empty())
        return left_to_checker(x, what + ", no place with two tokens", b.claims.front());
    // Or one certificate about every place at once.
    if (one_safe && b.claims.size() == 1 && b.claims.front().kind == contest_claim_t::certificate &&
        b.claims.front().about_place.empty()) {
        const mcc_cone_set_t cones = mcc_one_safe_cones(x.in.net);
        return write_certificate_fact(x, what + ", no place with two tokens", b.claims.front(), &cones);
    }
    const std::size_t items = one_safe ? x.in.net.places.size() : x.in.net.transitions.size();
    // One flag per place or transition, to find those that no claim mentions. Several claims about
    // one item are allowed, and each is written.
    std::vector<char> done(items, 0);
    for (const contest_claim_t& c : b.claims) {
        unsigned i = 0;
        // An unknown name ends the whole examination; about has already written the failing
        // obligation.
        if (!about(x, what, c, one_safe, i))
            return;
        // Marked even if the evidence turns out to be refused, because that refusal is itself a
        // failing obligation.
        done[i] = 1;
        item(x, what, c, one_safe, by_runs);
    }
    // Only the first item without a claim is reported; one failing obligation is enough to fail
    // the answer.
    const auto missing = std::find(done.begin(), done.end(), 0);
    if (missing != done.end())
        write_refused(x.out, what, "nothing about the " + item_name(x, one_safe, static_cast<unsigned>(missing - done.begin())));
}

// Checks that the question exists and can be read before any claim is looked at, then hands over
// by kind. The two net examinations have no entry to look up in the question list, so their name
// is compared instead.
void block(exporter_t& x, const contest_block_t& b)
{
    x.out.comment("question " + b.question + ", answer " + b.answer + " (evidence line " + num(b.line) + ")");
    const mcc_examination_t e = x.in.examination;
    if (e == mcc_examination_t::one_safe || e == mcc_examination_t::quasi_liveness) {
        if (b.question != mcc_examination_name(e))
            return write_refused(x.out, block_name(b),
                                 "the question of " + std::string(mcc_examination_name(e)) + " is named so");
        return net_examination(x, b, e == mcc_examination_t::one_safe);
    }
    const auto q = std::find_if(x.in.questions.begin(), x.in.questions.end(),
                                [&](const mcc_question_t& y) { return y.id == b.question; });
    if (q == x.in.questions.end())
        return write_refused(x.out, block_name(b), "the question file has no such question");
    if (!q->readable())
        return write_refused(x.out, block_name(b), "the question cannot be read: " + q->refusal);
    if (q->ask == mcc_ask_t::place_bound)
        return upper_bound(x, *q, b);
    reachability(x, *q, b);
}

smt_writer make_writer(std::ostream& os, const contest_instance_t& in, const contest_witness_t& w,
                       const smt_stop_t& stop)
{
    smt_writer out(os,
                   {"kestrel-check --smtlib: the obligations of the evidence of " + w.examination + " (" +
                        num(w.blocks.size()) + " answer(s)) on a net of " + num(in.net.places.size()) + " places and " +
                        num(in.net.transitions.size()) + " transitions",
                    "m<p> is the number of tokens in place p (numbered from 0 in the order of model.pnml) of the "
                    "marking an obligation is about, r<k>_<p> its count after step k of a run;",
                    "every obligation stands alone between (set-logic) and (reset), and holds when the solver gives "
                    "the answer its echo and (set-info :status) name.",
                    "A complete exploration carries no markings to state: it is named in a comment and checked only "
                    "by kestrel-check's own re-exploration."},
                   stop);
    // Maps the numbers used in variable names back to the net's own names: places a and b give
    // "0=a 1=b".
    std::string names;
    for (std::size_t p = 0; p < in.net.places.size(); ++p)
        names += (p ? " " : "") + num(p) + "=" + in.net.places[p];
    out.comment("places: " + names);
    return out;
}

} // namespace

contest_export_counts_t write_contest_obligations(std::ostream& os, const contest_instance_t& instance,
                                                  const contest_witness_t& evidence, const smt_stop_t& stop)
{
    smt_writer out = make_writer(os, instance, evidence, stop);
    exporter_t x{out, instance, contest_net_t(instance.net), os, stop, 0, {}};
    for (const contest_block_t& b : evidence.blocks) {
        // Gives the stop condition a chance between questions, before a new block is started.
        out.poll();
        block(x, b);
    }
    // Adds what the certificates' own writers counted to what this writer counted, so that the
    // totals cover both.
    smt_counts_t counts = out.counts();
    counts.obligations += x.certificates.obligations;
    counts.expect_sat += x.certificates.expect_sat;
    return {counts, x.explorations};
}

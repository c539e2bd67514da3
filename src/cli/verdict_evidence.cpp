#include "cli/verdict_evidence.h"

#include "check/tts_system.h"
#include "check/witness_check.h"
#include "cli/output_mode.h"
#include "cli/relax_evidence.h"
#include "cli/spec_certificate.h"
#include "cli/spec_evidence.h"
#include "evidence/backward_certificate.h"
#include "evidence/search_evidence.h"
#include "netcert/net_certificate_check.h"
#include "run/output_files.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace {

const char* verdict_words(bool unsafe) { return unsafe ? "coverable" : "not coverable"; }

evidence_outcome_t failure(std::string message)
{
    evidence_outcome_t out;
    out.status = evidence_outcome_t::failed;
    out.message = std::move(message);
    return out;
}

// "-" is standard output; a file is replaced as a whole. A witness that
// cannot be written is reported, and the verdict stands.
void write_witness_file(const std::string& path, const std::string& text)
{
    if (path == "-") {
        result_stream() << text << std::flush;
        if (!result_stream())
            note_write_failure("cannot write the witness to standard output");
        return;
    }
    try {
        write_file_atomically(path, text, "witness");
    } catch (const std::runtime_error& e) {
        note_write_failure(e.what());
    }
}

// The witness as the checker sees it: written out and read back, so that
// the file format is part of what is checked.
std::string check_text(const tts_system_t& sys, const std::string& text, const evidence_settings_t& s, bool unsafe,
                       const std::function<bool()>& stop)
{
    std::istringstream in(text);
    witness_t w;
    try {
        w = read_witness(in, stop);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    if (!(w.problem == s.problem))
        return "the witness answers another problem";
    if ((w.verdict == witness_verdict_t::unsafe) != unsafe)
        return "the witness is for the other verdict";
    return check_witness(sys, w, stop);
}

} // namespace

namespace {

typedef std::chrono::steady_clock clock_t_;

double seconds_since(clock_t_::time_point start)
{
    return std::chrono::duration<double>(clock_t_::now() - start).count();
}

// The backward search's expanded states as a certificate, with the
// predecessors it dropped ruled out again by the file's relaxation. It
// stands only when the checker accepts it; `rejected` says why not.
std::optional<evidence_found_t> engine_certificate(const tts_system_t& sys, const evidence_settings_t& s,
                                                   const evidence_handover_t& engines,
                                                   const std::function<bool()>& stop, double& check_seconds,
                                                   std::string& rejected)
{
    std::unique_ptr<relaxation_prover> prover; // built when a predecessor needs it
    const rule_out_t rule_out = [&](const global_state_t& x) {
        if (!prover)
            prover = std::make_unique<relaxation_prover>(sys, s.problem, stop);
        return prover->rule_out(x);
    };
    std::optional<witness_t> w = backward_certificate(sys, s.problem, engines, rule_out, stop);
    if (!w)
        return std::nullopt;
    std::ostringstream text;
    write_witness(text, *w, stop);
    const clock_t_::time_point start = clock_t_::now();
    rejected = check_text(sys, text.str(), s, false, stop);
    check_seconds += seconds_since(start);
    if (!rejected.empty())
        return std::nullopt;
    return evidence_found_t{std::move(*w), "backward search's expanded states"};
}

// The states of a basis certificate, ruled-out ones included.
std::size_t basis_size(const witness_t& w)
{
    std::size_t n = w.basis.size();
    for (const witness_ruled_t& r : w.ruled)
        n += r.states.size();
    return n;
}

// A safe verdict on a .spec net as a certificate over the net's places,
// checked by the net's checker (always, as it is built here). Nothing, with
// `why_not` set, when none could be built or it failed its check: the
// certificate of the translation stands in then.
std::optional<evidence_outcome_t> settle_net_certificate(const loaded_spec_t& spec, const tts_system_t& sys,
                                                         const evidence_settings_t& s,
                                                         const evidence_handover_t& engines,
                                                         const std::function<bool()>& stop, std::string& why_not)
{
    const clock_t_::time_point started = clock_t_::now();
    spec_certificate_t c = spec_certificate(spec, sys, engines, stop);
    if (c.status == spec_certificate_t::stopped) {
        evidence_outcome_t out;
        out.status = evidence_outcome_t::cut_short;
        return out;
    }
    if (c.status != spec_certificate_t::found) {
        why_not = c.status == spec_certificate_t::coverable
                      ? "the backward closure over markings reaches an initial marking"
                      : c.why;
        return std::nullopt;
    }
    std::ostringstream text;
    write_net_certificate(text, c.certificate, stop);
    const double find_seconds = seconds_since(started);
    const clock_t_::time_point check_start = clock_t_::now();
    std::string reason;
    try {
        std::istringstream in(text.str());
        reason = check_net_certificate(spec.net, read_net_certificate(in, stop), stop);
    } catch (const std::runtime_error& e) {
        reason = e.what();
    }
    if (!reason.empty()) {
        why_not = "it fails its check: " + reason;
        return std::nullopt;
    }
    evidence_outcome_t out;
    out.check_seconds = seconds_since(check_start);
    if (!s.witness_file.empty())
        write_witness_file(s.witness_file, text.str());
    out.size = net_certificate_size(c.certificate);
    out.found_by = c.found_by;
    out.kind = "certificate";
    out.unit = "markings";
    out.find_seconds = find_seconds;
    out.checked = true;
    return out;
}

// What the search for evidence found and what finding it cost.
struct found_evidence_t {
    std::optional<evidence_found_t> found;
    bool checked = false;        // by the checker already, from the text written
    std::string engine_rejected; // why the backward search's certificate did not stand
    double check_seconds = 0;    // spent in the checker so far
};

// A target the relaxation ruled out is certified by the relaxation of the
// file's system; should that not rule it out, or for another safe verdict,
// the backward search's expanded states; failing those (and for a
// coverable target) the dedicated search. Nothing found when it was stopped.
found_evidence_t gather_evidence(const tts_system_t& sys, const evidence_settings_t& s, const evidence_verdict_t& verdict,
                               const evidence_handover_t& engines, const std::function<bool()>& stop)
{
    found_evidence_t f;
    const bool unsafe = verdict.unsafe;
    if (verdict.relaxation && !unsafe)
        if (std::optional<witness_t> w = relaxation_witness(sys, s.problem, stop))
            f.found = evidence_found_t{std::move(*w), "linear relaxation"};
    if (!f.found && !unsafe) {
        f.found = engine_certificate(sys, s, engines, stop, f.check_seconds, f.engine_rejected);
        f.checked = f.found.has_value();
    }
    if (!f.found)
        f.found = search_evidence(sys, s.problem, unsafe, engines, stop);
    return f;
}

// The witness as its file holds it: a counterexample on a net (`net_run`)
// in the net's terms, anything else in the system's. Throws
// std::logic_error when the run of the translation is no run of the net.
std::string witness_text(const loaded_spec_t* spec, const witness_t& w, bool net_run,
                         const std::function<bool()>& stop)
{
    std::ostringstream text;
    if (net_run)
        write_net_witness(text, net_run_of(*spec, w, stop), stop);
    else
        write_witness(text, w, stop);
    return text.str();
}

// The outcome of evidence found by `gather_evidence`: its size in the unit of
// its kind, what the searches could not use, and the times.
evidence_outcome_t found_outcome(const found_evidence_t& f, const std::string& net_fallback, double find_seconds,
                                 double check_seconds, bool check_asked)
{
    const witness_t& w = f.found->witness;
    const bool found_unsafe = w.verdict == witness_verdict_t::unsafe;
    evidence_outcome_t out;
    out.size = found_unsafe        ? w.steps.size()
               : w.has_relaxation ? w.relaxation.size()
               : w.has_invariant  ? w.invariant.size()
                                  : basis_size(w);
    out.path_unusable = f.found->path_unusable;
    out.reached_unusable = f.found->reached_unusable;
    out.backward_unusable = f.found->backward_unusable;
    out.engine_rejected = f.engine_rejected;
    out.net_fallback = net_fallback;
    out.found_by = f.found->found_by;
    out.kind = found_unsafe ? "run" : w.has_invariant ? "invariant" : "certificate";
    out.find_seconds = find_seconds;
    out.check_seconds = check_seconds;
    out.checked = check_asked || f.checked;
    return out;
}

// The evidence as settle_evidence finds it; throws work_stopped_t where the
// stop ended a step that has no answer of its own then (reading, writing,
// checking).
evidence_outcome_t find_and_check(const evidence_settings_t& s, const evidence_verdict_t& verdict,
                                  const evidence_handover_t& engines, const std::function<bool()>& stop)
{
    const clock_t_::time_point started = clock_t_::now();
    const bool unsafe = verdict.unsafe;
    tts_system_t sys;
    const loaded_spec_t* const spec = loaded_spec(); // a net: its translation is the system
    try {
        sys = spec ? spec_tts_system(*spec) : read_tts_file(s.input_file, stop);
    } catch (const std::runtime_error& e) {
        return failure(std::string("the evidence search cannot read the input: ") + e.what());
    }
    // A safe net is certified over its places when that can be done.
    std::string net_fallback;
    if (spec && !unsafe)
        if (std::optional<evidence_outcome_t> over_places = settle_net_certificate(*spec, sys, s, engines, stop, net_fallback))
            return *over_places;
    const found_evidence_t f = gather_evidence(sys, s, verdict, engines, stop);
    if (!f.found) {
        evidence_outcome_t out;
        out.status = evidence_outcome_t::cut_short;
        return out;
    }
    const witness_t& w = f.found->witness;
    const bool found_unsafe = w.verdict == witness_verdict_t::unsafe;
    const bool net_run = spec && found_unsafe; // a counterexample in the net's terms
    std::string text;
    try {
        text = witness_text(spec, w, net_run, stop);
    } catch (const std::logic_error& e) {
        return failure(std::string("the run of the translated net is no run of the net: ") + e.what());
    }
    if (!s.witness_file.empty())
        write_witness_file(s.witness_file, text);
    if (found_unsafe != unsafe)
        return failure(std::string("the engines found the target ") + verdict_words(unsafe) +
                       ", but the evidence search found it " + verdict_words(found_unsafe));
    const double find_seconds = seconds_since(started) - f.check_seconds;
    double check_seconds = f.check_seconds;
    if (s.check && !f.checked) {
        const clock_t_::time_point start = clock_t_::now();
        const std::string reason =
            net_run ? check_net_witness_text(*spec, text, stop) : check_text(sys, text, s, unsafe, stop);
        check_seconds += seconds_since(start);
        if (!reason.empty())
            return failure("evidence check failed: " + reason);
    }
    evidence_outcome_t out = found_outcome(f, net_fallback, find_seconds, check_seconds, s.check);
    if (net_run) {
        // A run of a net counts its rules, as the checker does, not the
        // steps of the translation they stand for.
        out.size = net_run_of(*spec, w).rules.size();
        out.unit = "rules";
    }
    return out;
}

} // namespace

evidence_outcome_t settle_evidence(const evidence_settings_t& s, const evidence_verdict_t& verdict,
                                   const evidence_handover_t& engines, const std::function<bool()>& stop)
{
    try {
        return find_and_check(s, verdict, engines, stop);
    } catch (const work_stopped_t&) {
        evidence_outcome_t out;
        out.status = evidence_outcome_t::cut_short;
        return out;
    }
}

#include "kestrel/verdict_evidence.h"

#include "check/tts_system.h"
#include "check/witness_check.h"
#include "evidence/search_evidence.h"
#include "kestrel/output_files.h"
#include "kestrel/output_mode.h"
#include "kestrel/spec_evidence.h"
#include "kestrel/relax_evidence.h"

#include <fstream>
#include <iostream>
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

// "-" is standard output (opening /dev/stdout would truncate a file that
// standard output is redirected to); a file is replaced as a whole.
void write_file(const std::string& path, const std::string& text)
{
    if (path == "-") {
        result_stream() << text << std::flush;
        return;
    }
    write_file_atomically(path, text);
}

// The witness as the checker sees it: written out and read back, so that
// the file format is part of what is checked.
std::string check_text(const tts_system_t& sys, const std::string& text, const evidence_settings_t& s, bool unsafe)
{
    std::istringstream in(text);
    witness_t w;
    try {
        w = read_witness(in);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    if (!(w.problem == s.problem))
        return "the witness answers another problem";
    if ((w.verdict == witness_verdict_t::unsafe) != unsafe)
        return "the witness is for the other verdict";
    return check_witness(sys, w);
}

} // namespace

evidence_outcome_t settle_evidence(const evidence_settings_t& s, const evidence_verdict_t& verdict,
                                   const evidence_handover_t& engines, const std::function<bool()>& stop)
{
    const bool unsafe = verdict.unsafe;
    tts_system_t sys;
    const loaded_spec_t* const spec = loaded_spec(); // a net: its translation is the system
    try {
        sys = spec ? spec_tts_system(*spec) : read_tts_file(s.input_file);
    } catch (const std::runtime_error& e) {
        return failure(std::string("the evidence search cannot read the input: ") + e.what());
    }
    // A target the relaxation ruled out is certified by the relaxation of the
    // file's system; should that not rule it out, the searches decide.
    std::optional<evidence_found_t> found;
    if (verdict.relaxation && !unsafe)
        if (std::optional<witness_t> w = relaxation_witness(sys, s.problem))
            found = evidence_found_t{std::move(*w), "linear relaxation"};
    if (!found)
        found = search_evidence(sys, s.problem, unsafe, engines, stop);
    if (!found) {
        evidence_outcome_t out;
        out.status = evidence_outcome_t::cut_short;
        return out;
    }
    const witness_t* const w = &found->witness;
    std::ostringstream text;
    const bool net_run = spec && w->verdict == witness_verdict_t::unsafe; // a counterexample in the net's terms
    try {
        if (net_run)
            write_net_witness(text, net_run_of(*spec, *w));
        else
            write_witness(text, *w);
    } catch (const std::logic_error& e) {
        return failure(std::string("the run of the translated net is no run of the net: ") + e.what());
    }
    if (!s.witness_file.empty())
        write_file(s.witness_file, text.str());

    const bool found_unsafe = w->verdict == witness_verdict_t::unsafe;
    if (found_unsafe != unsafe)
        return failure(std::string("the engines found the target ") + verdict_words(unsafe) +
                       ", but the evidence search found it " + verdict_words(found_unsafe));
    if (s.check)
        if (const std::string reason =
                net_run ? check_net_witness_text(*spec, text.str()) : check_text(sys, text.str(), s, unsafe);
            !reason.empty())
            return failure("evidence check failed: " + reason);
    evidence_outcome_t out;
    out.size = found_unsafe        ? w->steps.size()
               : w->has_relaxation ? w->relaxation.size()
               : w->has_invariant  ? w->invariant.size()
                                   : w->basis.size();
    out.path_unusable = found->path_unusable;
    out.reached_unusable = found->reached_unusable;
    out.backward_unusable = found->backward_unusable;
    out.found_by = found->found_by;
    out.kind = found_unsafe ? "run" : w->has_invariant ? "invariant" : "certificate";
    return out;
}

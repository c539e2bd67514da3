// Evidence for the engines' verdict: finds it with the evidence search,
// writes it to the witness file and, when asked, checks it with the
// independent checker before the verdict is printed. A verdict whose
// evidence contradicts it or fails the check is never confirmed.
#pragma once

#include "check/witness.h"
#include "evidence/handover.h"

#include <functional>
#include <string>

struct evidence_settings_t {
    std::string input_file;
    witness_problem_t problem;
    std::string witness_file; // empty: no file; "-": standard output
    bool check = false;
};

struct evidence_outcome_t {
    enum status_t {
        confirmed, // evidence found (and checked when asked)
        cut_short, // the search was stopped before it had the evidence
        failed     // the evidence contradicts the verdict or fails the check
    };
    status_t status = confirmed;
    std::string message; // why, when failed
    std::size_t size = 0; // steps of the run, or states of the certificate
    bool path_unusable = false;    // no run follows the forward search's path (see evidence/search_evidence.h)
    bool reached_unusable = false; // the forward search's reached states are not closed
    bool backward_unusable = false; // the backward search's states lead to an initial state
    // Why the backward search's expanded states made no certificate the
    // checker accepts ("" when they did or were not tried).
    std::string engine_rejected;
    // Why a safe .spec net got no certificate over its places, but one of
    // its translation ("" when it got one, or for other verdicts and inputs).
    std::string net_fallback;
    const char* found_by = "";  // which search found the evidence
    const char* kind = "";      // "run", "certificate" or "invariant"
    const char* unit = "";      // what `size` counts when not the verdict's usual unit ("markings")
    double find_seconds = 0;    // finding the evidence (wall time)
    double check_seconds = 0;   // checking it
    bool checked = false;       // by the independent checker
};

// The verdict the evidence is for.
struct evidence_verdict_t {
    bool unsafe = false;     // the engines found the target coverable
    bool relaxation = false; // the linear relaxation ruled the target out before the engines ran
};

// Settles the evidence for `verdict`, guided by what the engines handed
// over. `stop` ends the search early. A witness file that cannot be
// written is reported (output_files.h); the evidence is checked all the same.
evidence_outcome_t settle_evidence(const evidence_settings_t& settings, const evidence_verdict_t& verdict,
                                   const evidence_handover_t& engines, const std::function<bool()>& stop);

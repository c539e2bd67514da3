/*
 * Finds the evidence for a verdict by running several searches in small slices, one after the
 * other, until one of them delivers. A safe verdict that comes with reached states is first tried
 * as an invariant made of those states, and the turns begin only when that fails. A guided or
 * seeded search that ends without usable evidence leaves a flag in the result and is dropped. The
 * unrestricted backward search stays to the end and can deliver a certificate as well as a
 * counterexample.
 */
#include "evidence/search_evidence.h"

#include "evidence/backward_fixpoint.h"
#include "evidence/concrete_step.h"
#include "evidence/forward_explorer.h"
#include "evidence/omega_invariant.h"
#include "evidence/path_region.h"

#include <utility>
#include <vector>

namespace {

// A round costs at most three slices, because the seeded search exists only for a safe verdict and
// the guided and forward ones only for an unsafe one.
constexpr unsigned slice = 256; // expansions per turn

// The backward search's states that lie within `sys`.
std::vector<global_state_t> seeds_of(const tts_system_t& sys, const std::vector<global_state_t>& backward)
{
    std::vector<global_state_t> seeds;
    for (const global_state_t& x : backward)
        if (within_system(sys, x))
            seeds.push_back(x);
    return seeds;
}

void set_certificate(evidence_found_t& found, const witness_problem_t& problem, std::vector<global_state_t> basis,
                     const char* found_by)
{
    found.witness.problem = problem;
    found.witness.verdict = witness_verdict_t::safe;
    found.witness.basis = std::move(basis);
    found.found_by = found_by;
}

// The searches that take turns, each started only when what it needs was
// handed over; a guided or seeded search that proves useless is dropped.
class evidence_turns
{
public:
    evidence_turns(const tts_system_t& sys, const witness_problem_t& problem, bool unsafe,
                   const evidence_handover_t& engines, const std::function<bool()>& stop)
        : problem_(problem), backward_(sys, problem, nullptr, {}, stop)
    {
        if (unsafe)
            forward_.emplace(sys, problem, stop);
        if (unsafe && !engines.path.empty()) {
            // The region comes first because the guided search is handed its address. region_ is
            // also declared before guided_, so it is destroyed after it.
            region_.emplace(engines.path, sys);
            guided_.emplace(sys, problem, &*region_, std::vector<global_state_t>{}, stop);
        }
        std::vector<global_state_t> seeds =
            unsafe ? std::vector<global_state_t>{} : seeds_of(sys, engines.backward_states);
        if (!seeds.empty())
            seeded_.emplace(sys, problem, nullptr, std::move(seeds), stop);
    }
    evidence_turns(const evidence_turns&) = delete; // `guided_` points into `region_`
    evidence_turns& operator=(const evidence_turns&) = delete;

    // One slice of each search; true once `found` holds the evidence.
    bool take_turn(evidence_found_t& found)
    {
        // The || stops at the first search that delivers, so no later one can overwrite `found` in
        // the same round.
        return seeded_turn(found) || guided_turn(found) || backward_turn(found) || forward_turn(found);
    }

private:
    bool seeded_turn(evidence_found_t& found)
    {
        if (!seeded_)
            return false;
        switch (seeded_->step(slice)) {
        case backward_fixpoint::status_t::done:
            set_certificate(found, problem_, seeded_->basis(),
                            "backward search started from the engine's backward states");
            return true;
        // A hit may stem from a seed instead of the target, so it is no counterexample. The plain
        // backward search goes on and decides.
        case backward_fixpoint::status_t::hit:
            found.backward_unusable = true;
            seeded_.reset();
            return false;
        case backward_fixpoint::status_t::running:
            return false;
        }
        return false;
    }

    bool guided_turn(evidence_found_t& found)
    {
        if (!guided_)
            return false;
        const backward_fixpoint::status_t status = guided_->step(slice);
        if (status == backward_fixpoint::status_t::hit) {
            found.witness = backward_counterexample(*guided_, guided_->hit_index, problem_);
            found.found_by = "search along the forward path";
            return true;
        }
        // This search saw only states inside the region, so running dry proves nothing about the
        // whole system and gives no certificate.
        if (status == backward_fixpoint::status_t::done) {
            found.path_unusable = true;
            guided_.reset();
        }
        return false;
    }

    bool backward_turn(evidence_found_t& found)
    {
        switch (backward_.step(slice)) {
        case backward_fixpoint::status_t::hit:
            found.witness = backward_counterexample(backward_, backward_.hit_index, problem_);
            found.found_by = "backward search";
            return true;
        // With neither region nor seeds, an exhausted search is a proof by itself, even against an
        // unsafe verdict.
        case backward_fixpoint::status_t::done:
            set_certificate(found, problem_, backward_.basis(), "backward search");
            return true;
        case backward_fixpoint::status_t::running:
            return false;
        }
        return false;
    }

    bool forward_turn(evidence_found_t& found)
    {
        if (!forward_ || !forward_->step(slice))
            return false;
        found.witness = forward_->run();
        found.found_by = "forward search";
        return true;
    }

    // Held by reference: the caller's problem must outlive this object.
    const witness_problem_t& problem_;
    backward_fixpoint backward_;
    std::optional<forward_explorer> forward_;
    std::optional<path_region> region_;
    std::optional<backward_fixpoint> guided_;
    std::optional<backward_fixpoint> seeded_;
};

} // namespace

std::optional<evidence_found_t> search_evidence(const tts_system_t& sys, const witness_problem_t& problem, bool unsafe,
                                                const evidence_handover_t& engines, const std::function<bool()>& stop)
{
    // One object serves all attempts, so a flag raised by a failed one is returned along with the
    // evidence that another search finds later.
    evidence_found_t found;
    if (!unsafe && !engines.reached.empty()) {
        if (std::optional<witness_t> w = forward_invariant(sys, problem, engines.reached, stop)) {
            found.witness = std::move(*w);
            found.found_by = "forward search's reached states";
            return found;
        }
        // An empty result can also come from a stop. Asking here keeps the reached states from
        // being marked unusable when the check was merely cut short.
        if (stop())
            return std::nullopt;
        found.reached_unusable = true;
    }
    evidence_turns turns(sys, problem, unsafe, engines, stop);
    for (;;) {
        if (stop())
            return std::nullopt;
        if (turns.take_turn(found))
            return found;
    }
}

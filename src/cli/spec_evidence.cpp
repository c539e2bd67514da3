/*
 * Carries the net's translation to the checker and a counterexample back. spec_tts_system numbers
 * transitions with spec_tts_line, and net_run_of undoes that numbering to find which rule or cone
 * each step came from. The resulting net witness, once written as text, can be read back and
 * checked against the net itself.
 */
#include "cli/spec_evidence.h"

#include "check/net_check.h"

#include <sstream>
#include <stdexcept>

tts_system_t spec_tts_system(const loaded_spec_t& spec)
{
    tts_system_t sys;
    sys.S = spec.tts.S;
    sys.L = spec.tts.L;
    sys.transitions.reserve(spec.tts.transitions.size());
    for (std::size_t i = 0; i < spec.tts.transitions.size(); ++i) {
        const spec_transition_t& t = spec.tts.transitions[i];
        tts_transition_t x;
        x.line = spec_tts_line(i);
        x.s1 = t.s1, x.l1 = t.l1, x.s2 = t.s2, x.l2 = t.l2;
        x.kind = t.broadcast ? move_kind_t::broadcast : move_kind_t::thread;
        sys.transitions.push_back(x);
    }
    return sys;
}

namespace {

// Counts per place first, so that the result follows the net's place order and omits empty places.
// Unlike a state with no marking at all, threads outside the places are just ignored: with 3
// places, counts 2, 0, 1 give two entries.
net_marking_text_t marking_of(const loaded_spec_t& spec, const global_state_t& s)
{
    std::vector<std::uint64_t> count(spec.net.places.size(), 0);
    for (const thread_count_t& e : s.locals)
        if (e.local >= 1 && e.local <= count.size())
            count[e.local - 1] += e.count;
    net_marking_text_t m;
    for (std::size_t p = 0; p < count.size(); ++p)
        if (count[p] != 0)
            m.emplace_back(spec.net.places[p], count[p]);
    return m;
}

} // namespace

net_witness_t net_run_of(const loaded_spec_t& spec, const witness_t& w, const std::function<bool()>& stop)
{
    const spec_tts_t& tts = spec.tts;
    net_witness_t out;
    bool at_idle = false, covered = false;
    stop_poll_t poll(stop); // a step, or 64 threads of its state, is a unit of work
    for (const witness_step_t& step : w.steps) {
        poll.tick(1 + step.state.locals.size() / 64);
        const std::size_t index = step.line - spec_tts_line(0);
        // A line before the first transition could wrap the subtraction above, so both bounds are
        // tested before the index is used.
        if (step.line < spec_tts_line(0) || index >= tts.origin.size())
            throw std::logic_error("the run names a line outside the translation");
        const spec_origin_t origin = tts.origin[index];
        if (origin.kind == spec_origin_t::cone && step.state.shared == tts.hit) {
            out.cone = spec.net.cones[origin.index].line;
            covered = true;
        }
        if (step.state.shared != tts.idle)
            continue;
        if (origin.kind == spec_origin_t::rule) {
            // A rule needs a marking to fire from, so the first arrival at IDLE must come from a
            // step that is no rule's.
            if (!at_idle)
                throw std::logic_error("the run fires a rule before the initial marking is complete");
            out.rules.push_back(spec.net.transitions[origin.index].line);
        }
        at_idle = true;
        // Arrivals through a rule add a rule and a marking: one initial arrival and two rules give
        // three markings and two rules.
        out.markings.push_back(marking_of(spec, step.state));
    }
    if (!at_idle || !covered)
        throw std::logic_error("the run does not pass the net's initial marking into the target");
    return out;
}

std::string check_net_witness_text(const loaded_spec_t& spec, const std::string& text,
                                   const std::function<bool()>& stop)
{
    std::istringstream in(text);
    try {
        // Reading and checking share the try block, so text that cannot be parsed yields a reason,
        // just as a rejected run does.
        return check_net_witness(spec.net, read_net_witness(in, stop), stop);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
}

// Fuzzes the .spec reader as a run meets it: every input is written to a
// .spec file and loaded as the problem. A rejection must be a
// std::logic_error whose message names the line at fault ("error while
// parsing input file: line N: ...", or for a NUL byte, which makes the file
// no text, "cannot read from input file F (a NUL byte at offset N, line L:
// no text)"); an accepted net must leave a global
// net that holds exactly its translation, with every index in range, the
// target HIT|FLAG and the initial state INIT with any number of threads in
// POOL.
#include "fuzz_support.h"

#include "core/bstate.h"
#include "core/ostate.h"
#include "model/net.h"
#include "model/setup.h"
#include "model/spec_input.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

namespace {

void check_message(const std::string& what)
{
    // A NUL byte makes the file no text: it is refused as it is read, with
    // the byte's place.
    if (what.rfind("cannot read from input file ", 0) == 0) {
        fuzz::require(what.find(" (a NUL byte at offset ") != std::string::npos && what.find(", line ") != std::string::npos,
                      "a read refusal that is not the NUL byte's: " + what);
        return;
    }
    const std::string prefix = "error while parsing input file: line ";
    fuzz::require(what.rfind(prefix, 0) == 0 && what.size() > prefix.size() && what[prefix.size()] >= '0' &&
                      what[prefix.size()] <= '9',
                  "a rejection that names no line: " + what);
}

void check_loaded()
{
    using fuzz::require;
    const loaded_spec_t* spec = loaded_spec();
    require(spec != nullptr, "no net loaded");
    const spec_tts_t& t = spec->tts;
    require(t.origin.size() == t.transitions.size(), "an origin per transition");
    require(net.transitions.size() == t.transitions.size(), "the net holds another number of transitions");
    require(BState::S == t.S && BState::L == t.L && OState::S == t.S && OState::L == t.L, "dimensions differ");
    require(t.L == spec->net.places.size() + 3, "locals are not POOL, the places, SINK and FLAG");
    require(t.idle == t.fill + 1 && t.hit > t.idle && t.hit < t.S, "layout out of order");
    for (const spec_transition_t& x : t.transitions)
        require(x.s1 < t.S && x.s2 < t.S && x.l1 < t.L && x.l2 < t.L, "transition out of range");
    for (std::size_t i = 0; i < t.origin.size(); ++i) {
        const spec_origin_t o = t.origin[i];
        if (o.kind == spec_origin_t::rule)
            require(o.index < spec->net.transitions.size(), "rule index out of range");
        if (o.kind == spec_origin_t::cone)
            require(o.index < spec->net.cones.size() && t.transitions[i].s2 != t.idle, "cone chain out of place");
    }
    require(net.target != nullptr && net.target->shared == t.hit, "target is not HIT");
    require(net.init.shared == 0 && net.init.unbounded.size() == 1 && net.init.bounded.empty(),
            "initial state is not INIT with any number of threads in POOL");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::set_up_process();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    problem_options_t options;
    options.input_file = fuzz::write_file("input.spec", data, size);
    net.reset();
    try {
        load_problem(options);
    } catch (const std::logic_error& e) {
        check_message(e.what());
        return 0;
    } catch (const std::exception& e) {
        fuzz::fail(std::string("a non-logic error escaped: ") + e.what());
    }
    check_loaded();
    return 0;
}

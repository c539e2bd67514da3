// Fuzzes the problem set-up's target and initial-state handling against a
// small fixed net with a spawn transition (4 shared states and 3 locals
// once read, the spawn pool being local 2).
//
// Input layout: byte 0 picks the target path (bit 0: a target file instead
// of target text) and the thread count of the initial state (bit 1:
// i-single); bytes 1 and 2 give i-shared and i-local (a little beyond the
// net's ranges); the rest is the target text or the target file's content.
// A text that is no state is replaced by a missing file name. A rejection
// must be a std::logic_error; an accepted problem must hold a
// target in range, equal to the state its text names, and the initial state
// the options asked for.
#include "fuzz_support.h"

#include "core/bstate.h"
#include "core/ostate.h"
#include "model/net.h"
#include "model/setup.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

const char* const net_text = "3 2\n"
                             "0 0 -> 1 1\n"
                             "1 1 ~> 2 0\n"
                             "0 1 +> 2 1\n";

std::string net_path;

// The state a text names when it parses as one, else nothing.
std::unique_ptr<BState> parsed(const std::string& text)
{
    try {
        return std::make_unique<BState>(text, false);
    } catch (const std::runtime_error&) {
        return nullptr;
    }
}

void check_problem(const problem_options_t& o, const BState* expected)
{
    using fuzz::require;
    const BState* t = net.target.get();
    require(t != nullptr && t->type == BState::def && t->consistent(BState::basic), "accepted an unusable target");
    require(t->nb != nullptr && t->bl != nullptr, "the target has no search bookkeeping");
    // The engines index per-state tables with the target: it must lie in
    // the net's ranges, whatever the consistency check lets through.
    require(t->shared < BState::S, "accepted a target shared state out of range");
    for (unsigned l : t->local)
        require(l < BState::L, "accepted a target local state out of range");
    if (expected)
        require(*t == *expected, "the target differs from the state its text names");
    require(net.check_target, "target checking is off");
    require(net.target_fw.shared == t->shared && net.target_fw.bounded == t->local && net.target_fw.unbounded.empty(),
            "the forward target differs from the target");
    require(o.i_shared < BState::S && o.i_local < net.spawn_local, "accepted an initial state out of range");
    require(net.init.shared == o.i_shared && net.init_local == o.i_local, "wrong initial state");
    const OState::bounded_t bounded = o.i_single ? OState::bounded_t{o.i_local} : OState::bounded_t{};
    const OState::unbounded_t unbounded = o.i_single ? OState::unbounded_t{net.spawn_local}
                                                     : OState::unbounded_t{o.i_local, net.spawn_local};
    require(net.init.bounded == bounded && net.init.unbounded == unbounded, "wrong initial threads");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::set_up_process();
    net_path = fuzz::write_file("net.tts", net_text);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const bool from_file = data[0] & 1;
    problem_options_t o;
    o.input_file = net_path;
    o.i_single = (data[0] & 2) != 0;
    o.i_shared = data[1] % 6;
    o.i_local = data[2] % 4;
    const std::string content(reinterpret_cast<const char*>(data + 3), size - 3);

    std::unique_ptr<BState> expected;
    if (from_file) {
        o.target = fuzz::write_file("target.txt", content);
        std::istringstream in(content);
        std::string word;
        in >> word;
        expected = parsed(word);
    } else {
        // A text that is no state names a file; the file branch above
        // covers reading one, so such a text is replaced by a missing file
        // in the scratch directory instead of probing the file system.
        expected = parsed(content);
        o.target = expected ? content : fuzz::scratch_dir() + "/no-such-target";
    }

    net.reset();
    try {
        load_problem(o);
    } catch (const std::logic_error&) {
        if (from_file)
            std::remove(o.target.c_str());
        return 0; // a clean rejection
    } catch (const std::exception& e) {
        fuzz::fail(std::string("set-up let a non-logic error escape: ") + e.what());
    }
    if (from_file)
        std::remove(o.target.c_str());
    check_problem(o, expected.get());
    return 0;
}

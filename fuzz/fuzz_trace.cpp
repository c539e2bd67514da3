// Fuzzes the exploration-trace reader on arbitrary files against a small
// fixed net (4 shared states and 3 locals once read, so a trace header
// "4 3 k" matches). A rejection must be the reader's logic error or the
// state parser's runtime error; an accepted trace holds only ordinary
// states, each printing to a line the parser reads back to it.
#include "fuzz_support.h"

#include "backward/trace.h"
#include "core/bstate.h"
#include "model/net.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const char* const net_text = "3 2\n"
                             "0 0 -> 1 1\n"
                             "1 1 ~> 2 0\n"
                             "0 1 +> 2 1\n";

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::set_up_process();
    net.reset();
    net.read_net_from_file(fuzz::write_file("net.tts", net_text));
    if (BState::S != 4 || BState::L != 3)
        fuzz::fail("the fixed net did not read as 4 shared and 3 local states");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::write_file("net.tts.trace", data, size);
    std::vector<BState> trace;
    try {
        trace = read_trace(path);
    } catch (const std::logic_error&) {
        return 0; // the reader's own rejection
    } catch (const std::runtime_error& e) {
        fuzz::require(std::string(e.what()).rfind("invalid state string: ", 0) == 0,
                      std::string("unexpected runtime error: ") + e.what());
        return 0;
    } catch (const std::exception& e) {
        fuzz::fail(std::string("trace reader let another error escape: ") + e.what());
    }
    fuzz::require(BState::S == 4 && BState::L == 3, "reading a trace changed the dimensions");
    for (const BState& s : trace) {
        fuzz::require(s.type == BState::def, "a trace entry is not an ordinary state");
        fuzz::require(s.nb == nullptr && s.bl == nullptr, "a trace entry carries search bookkeeping");
        if (s.local.empty())
            continue; // prints as its bare shared index, which no trace line can hold
        std::ostringstream line;
        line << s;
        fuzz::require(BState(line.str(), false) == s, "a trace entry does not read back from its line");
    }
    return 0;
}

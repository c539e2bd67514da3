// Fuzzes the witness reader and the checker on arbitrary files against a
// small fixed system with thread, broadcast and spawn transitions. A
// rejection must be the reader's runtime error naming what is wrong; an
// accepted witness must write back to text that reads to the same witness,
// and checking it must end in a verdict of the checker (an empty reason or
// a rejection), never in a crash or another exception.
#include "fuzz_support.h"

#include "check/tts_system.h"
#include "check/witness.h"
#include "check/witness_check.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

const tts_system_t& fixed_system()
{
    static const tts_system_t sys = parse_tts_text("2 3\n"
                                                   "0 0 -> 1 2\n"
                                                   "1 2 -> 0 0\n"
                                                   "0 0 +> 0 1\n"
                                                   "1 1 ~> 1 0\n");
    return sys;
}

bool same(const witness_t& a, const witness_t& b)
{
    std::ostringstream x, y;
    write_witness(x, a);
    write_witness(y, b);
    return x.str() == y.str();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::set_up_process();
    fixed_system();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    witness_t w;
    try {
        w = read_witness(in);
    } catch (const std::runtime_error&) {
        return 0; // the reader's own rejection
    } catch (const std::exception& e) {
        fuzz::fail(std::string("witness reader let another error escape: ") + e.what());
    }
    std::ostringstream text;
    write_witness(text, w);
    std::istringstream again(text.str());
    try {
        fuzz::require(same(read_witness(again), w), "an accepted witness does not read back from its text");
    } catch (const std::runtime_error& e) {
        fuzz::fail(std::string("an accepted witness written back is rejected: ") + e.what());
    }
    try {
        (void)check_witness(fixed_system(), w);
    } catch (const std::exception& e) {
        fuzz::fail(std::string("the checker let an error escape: ") + e.what());
    }
    return 0;
}

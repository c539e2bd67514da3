// Fuzzes the state-text parser and printer. Whatever parses must print to
// a text that parses back to an equal state with the same hash, and that
// printed text is canonical (it prints to itself). A malformed text must be
// refused with the parser's own runtime error naming the text.
//
// Two shapes cannot round trip by design and are checked for their own
// documented output instead: a text with no field ("", "|||") gives an
// invalid state that prints as nothing, and a state with a shared state
// but no threads (from "1|,") prints as the bare shared index, which the
// parser refuses because it has no locals field.
#include "fuzz_support.h"

#include "core/bstate.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

std::string printed(const BState& s)
{
    std::ostringstream os;
    os << s;
    return os.str();
}

// Parses a printed text; a refusal is a broken round trip, not a rejection.
BState reparse(const std::string& p)
{
    try {
        return BState(p, false);
    } catch (const std::exception& e) {
        fuzz::fail("the printed text \"" + p + "\" does not parse: " + e.what());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::set_up_process();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using fuzz::require;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const BState bare(text, false);
        const BState full(text, true); // the variant with search bookkeeping
        require(bare == full && hash_value(bare) == hash_value(full), "full and bare parses differ");
        const std::string p = printed(bare);
        if (bare.type == BState::invalid) {
            require(p.empty(), "an invalid state printed \"" + p + "\"");
            return 0;
        }
        require(bare.type == BState::def, "a parsed state is neither def nor invalid");
        if (bare.local.empty()) {
            require(p == std::to_string(bare.shared), "a state without threads printed \"" + p + "\"");
            return 0;
        }
        const BState again = reparse(p);
        require(again.type == BState::def && again == bare, "\"" + p + "\" parses to another state");
        require(hash_value(again) == hash_value(bare), "equal states hash differently");
        require(printed(again) == p, "the printed text is not canonical: \"" + p + "\"");
        require(bare <= again && again <= bare, "the covering order is not reflexive");
        (void)full.id_str();
        (void)full.str_latex();
    } catch (const std::runtime_error& e) {
        // what() is a C string: the message ends at a NUL of the text.
        const std::string message = "invalid state string: " + text;
        require(e.what() == message.substr(0, message.find('\0')), "wrong parse error: " + std::string(e.what()));
    } catch (const std::exception& e) {
        fuzz::fail(std::string("parser let another error escape: ") + e.what());
    }
    return 0;
}

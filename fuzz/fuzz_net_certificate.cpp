// Fuzzes the reader of net certificates, their checker and their SMT-LIB
// export on arbitrary files against a small fixed net with a decrement, a
// guard "true" and a transfer. A rejection must be the reader's runtime
// error naming what is wrong; an accepted certificate must write back to
// text that reads to the same certificate, checking it must end in a verdict
// of the checker (an empty reason or a rejection), and exporting it must
// write obligations or refuse a place the net lacks, never crash or let
// another exception escape.
#include "fuzz_support.h"

#include "netcert/net_certificate.h"
#include "netcert/net_certificate_check.h"
#include "smtlib/net_obligations.h"
#include "spec/spec_parser.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

const petri_net_t& fixed_net()
{
    static const petri_net_t net = parse_spec("vars a b c\n"
                                             "rules\n"
                                             "  a >= 1 -> a' = a - 1, b' = b + 1;\n"
                                             "  true -> c' = c + b, b' = 0;\n"
                                             "init a = 2, b = 0, c >= 0\n"
                                             "target c >= 3\n"
                                             "  a >= 1, b >= 2\n");
    return net;
}

std::string text_of(const net_certificate_t& c)
{
    std::ostringstream out;
    write_net_certificate(out, c);
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::set_up_process();
    fixed_net();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    net_certificate_t c;
    try {
        c = read_net_certificate(in);
    } catch (const std::runtime_error&) {
        return 0; // the reader's own rejection
    } catch (const std::exception& e) {
        fuzz::fail(std::string("net certificate reader let another error escape: ") + e.what());
    }
    std::istringstream again(text_of(c));
    try {
        fuzz::require(text_of(read_net_certificate(again)) == text_of(c),
                      "an accepted net certificate does not read back from its text");
    } catch (const std::runtime_error& e) {
        fuzz::fail(std::string("an accepted net certificate written back is rejected: ") + e.what());
    }
    try {
        (void)check_net_certificate(fixed_net(), c);
    } catch (const std::exception& e) {
        fuzz::fail(std::string("the net checker let an error escape: ") + e.what());
    }
    try {
        std::ostringstream smt;
        (void)write_net_certificate_obligations(smt, fixed_net(), c);
    } catch (const std::runtime_error&) {
        // a place the net lacks
    } catch (const std::exception& e) {
        fuzz::fail(std::string("the SMT-LIB export let an error escape: ") + e.what());
    }
    return 0;
}

/*
 * Reads a model and a witness, picks the obligation writer by the model's extension and the
 * witness's first line, and turns the outcome into an exit status. The text is built in memory and
 * goes out only when complete, so a failure while building it leaves the output untouched.
 */
#include "smtlib/smtlib_export.h"

#include "check/net_witness.h"
#include "check/tts_system.h"
#include "check/witness.h"
#include "netcert/net_certificate.h"
#include "smtlib/net_obligations.h"
#include "smtlib/tts_obligations.h"
#include "spec/spec_parser.h"
#include "spec/spec_translate.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace {

std::string read_all(const std::string& path)
{
    std::stringstream text;
    if (path == "-") {
        text << std::cin.rdbuf();
        return text.str();
    }
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    text << in.rdbuf();
    return text.str();
}

// The witness's obligations; throws std::invalid_argument when it does not
// fit the model (a state or place it lacks).
smt_counts_t write_obligations(std::ostream& out, const std::string& model_path, const std::string& witness)
{
    std::istringstream in(witness);
    const std::string first = witness.substr(0, witness.find('\n'));
    // invalid_argument is no runtime_error, so the new type lets smtlib_main tell a misfit (2)
    // from other failures (1).
    const auto misfit = [](const std::runtime_error& e) { return std::invalid_argument(e.what()); };
    if (!has_spec_extension(model_path)) {
        // Reading stays outside the try, so a runtime_error from it keeps its type and gives
        // status 1.
        const tts_system_t sys = read_tts_file(model_path);
        const witness_t w = read_witness(in);
        try {
            return write_tts_obligations(out, sys, w);
        } catch (const std::runtime_error& e) {
            throw misfit(e);
        }
    }
    const spec_net_t net = read_spec_file(model_path);
    if (first.rfind(net_witness_magic, 0) == 0 || first.rfind(net_certificate_magic, 0) == 0) {
        const bool run = first.rfind(net_witness_magic, 0) == 0;
        // Both readers would take from the same stream, so just the one that matches the first
        // line runs and the other value stays empty.
        const net_witness_t w = run ? read_net_witness(in) : net_witness_t{};
        const net_certificate_t c = run ? net_certificate_t{} : read_net_certificate(in);
        try {
            return run ? write_net_run_obligations(out, net, w) : write_net_certificate_obligations(out, net, c);
        } catch (const std::runtime_error& e) {
            throw misfit(e);
        }
    }
    // A witness of the translation.
    std::ostringstream tts;
    // Printing the translation and parsing it back gives the same type as the branch for plain
    // systems, so one writer serves both.
    write_spec_tts(tts, net, translate_spec(net));
    const tts_system_t sys = parse_tts_text(tts.str());
    const witness_t w = read_witness(in);
    try {
        return write_tts_obligations(out, sys, w);
    } catch (const std::runtime_error& e) {
        throw misfit(e);
    }
}

} // namespace

int smtlib_main(const char* program, const std::string& out_path, const std::string& model_path,
                const std::string& witness_path)
{
    // The handler for invalid_argument has to precede the one for std::exception, its base, or
    // status 2 would become 1.
    try {
        const std::string witness = read_all(witness_path);
        std::ostringstream text;
        const smt_counts_t counts = write_obligations(text, model_path, witness);
        // No summary here: it would mix with the SMT-LIB text on standard output.
        if (out_path == "-") {
            std::cout << text.str() << std::flush;
            return 0;
        }
        std::ofstream out(out_path);
        // Flushing before the test brings out a failure of the buffered write, such as a full
        // disk, before success is reported.
        if (!(out << text.str()) || !out.flush())
            throw std::runtime_error("cannot write " + out_path);
        std::cout << "wrote " << counts.obligations << " obligation(s) to " << out_path << ": "
                  << counts.obligations - counts.expect_sat << " hold when unsat, " << counts.expect_sat
                  << " when sat" << std::endl;
        return 0;
    } catch (const std::invalid_argument& e) {
        std::cerr << program << ": the witness does not fit the model: " << e.what() << std::endl;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << program << ": " << e.what() << std::endl;
        return 1;
    }
}

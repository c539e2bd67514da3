#include "smtlib/smtlib_export.h"

#include "check/contest_main.h"
#include "check/net_check.h"
#include "check/net_witness.h"
#include "check/tts_system.h"
#include "check/witness.h"
#include "io/output_conflicts.h"
#include "io/output_target.h"
#include "io/whole_file.h"
#include "netcert/net_certificate.h"
#include "smtlib/contest_obligations.h"
#include "smtlib/net_obligations.h"
#include "smtlib/tts_obligations.h"
#include "spec/file_text.h"
#include "spec/spec_parser.h"
#include "spec/spec_translate.h"

#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace {

// The witness's text, read as every input is read (spec/file_text.h): a
// NUL byte or a text too large for the machine is refused, naming the file.
std::string read_all(const std::string& path)
{
    std::string text;
    std::string reason;
    if (path == "-")
        reason = read_text_chunks(STDIN_FILENO, [&text](std::string_view piece) { text.append(piece); });
    else
        reason = read_text_file(path, text);
    if (!reason.empty())
        throw std::runtime_error(unreadable_file_message(path == "-" ? "standard input" : path, reason));
    return text;
}

// The obligations of a contest run's evidence; `explorations` the facts
// left to the checker's re-exploration.
smt_counts_t write_contest(std::ostream& out, const std::string& model_path, const std::string& evidence,
                           const smt_stop_t& stop, std::size_t& explorations)
{
    std::istringstream in(evidence);
    const contest_witness_t w = read_contest_witness(in);
    const contest_instance_t instance = read_contest_instance(model_path, w, stop);
    const contest_export_counts_t counts = write_contest_obligations(out, instance, w, stop);
    explorations = counts.explorations;
    return counts.obligations;
}

// The witness's obligations in whichever form it has; a message of the
// witness's reader names `witness_path`; `explorations` as above.
smt_counts_t write_obligations(std::ostream& out, const std::string& model_path, const std::string& witness_path,
                               const std::string& witness, const smt_stop_t& stop, std::size_t& explorations)
{
    if (is_contest_model(model_path))
        return write_contest(out, model_path, witness, stop, explorations);
    std::istringstream in(witness);
    const std::string first = witness.substr(0, witness.find('\n'));
    if (!has_spec_extension(model_path)) {
        const tts_system_t sys = read_tts_file(model_path);
        return write_tts_obligations(out, sys, read_naming(witness_path, [&] { return read_witness(in); }), stop);
    }
    const petri_net_t net = read_spec_file(model_path);
    if (first.rfind(net_witness_magic, 0) == 0)
        return write_net_run_obligations(out, net, read_naming(witness_path, [&] { return read_net_witness(in); }),
                                         stop);
    if (first.rfind(net_certificate_magic, 0) == 0)
        return write_net_certificate_obligations(
            out, net, read_naming(witness_path, [&] { return read_net_certificate(in); }), stop);
    // A witness of the translation, which must answer the net's problem.
    std::ostringstream tts;
    write_spec_tts(tts, net, translate_spec(net));
    const tts_system_t sys = parse_tts_text(tts.str());
    const witness_t w = read_naming(witness_path, [&] { return read_witness(in); });
    const witness_problem_t problem = spec_witness_problem(net);
    return write_tts_obligations(out, sys, w, stop, &problem);
}

constexpr const char* obligations_name = "SMT-LIB obligations";

// Throws unless OUT can be written: it is none of the
// inputs (the model, the witness or what standard input reads from),
// compared through links, and its folder takes a new file.
void check_out_path(const std::string& out_path, const std::string& model_path, const std::string& witness_path)
{
    if (out_path == "-")
        return;
    run_files_t files;
    if (is_contest_model(model_path)) {
        // The instance: its model.pnml and every question file beside it.
        files.inputs.push_back({"the model", contest_model_path(model_path)});
        for (const mcc_examination_t e : {mcc_examination_t::reachability_cardinality,
                                          mcc_examination_t::reachability_fireability, mcc_examination_t::upper_bounds})
            files.inputs.push_back({"a question file", contest_question_path(model_path, e)});
    } else {
        // The model is always a file, also one named "-".
        files.inputs.push_back({"the model", model_path == "-" ? "./-" : model_path});
    }
    files.inputs.push_back({witness_path == "-" ? "standard input" : "the witness", witness_path});
    files.outputs.push_back({obligations_name, out_path});
    if (const std::optional<output_conflict_t> conflict = find_output_conflict(files))
        throw std::runtime_error(conflict->message);
    check_output_writable(out_path, obligations_name); // std::logic_error, never std::invalid_argument
}

} // namespace

int smtlib_main(const char* program, const std::string& out_path, const std::string& model_path,
                const std::string& witness_path, const smt_stop_t& stop)
{
    try {
        check_out_path(out_path, model_path, witness_path);
        const std::string witness = read_all(witness_path);
        std::ostringstream text;
        std::size_t explorations = 0;
        const smt_counts_t counts = write_obligations(text, model_path, witness_path, witness, stop, explorations);
        if (out_path == "-") {
            if (!(std::cout << text.str() << std::flush))
                throw std::runtime_error(std::string("cannot write the ") + obligations_name + " to standard output");
            if (explorations != 0)
                std::cerr << program << ": " << explorations
                          << " complete exploration(s) carry no markings to state and are not exported: kestrel-check "
                          << model_path << " EVIDENCE checks them by its own re-exploration" << std::endl;
            return 0;
        }
        write_whole_file(out_path, text.str(), obligations_name);
        std::cout << "wrote " << counts.obligations << " obligation(s) to " << out_path << ": "
                  << counts.obligations - counts.expect_sat << " hold when unsat, " << counts.expect_sat
                  << " when sat" << std::endl;
        if (explorations != 0)
            std::cout << explorations << " complete exploration(s) carry no markings to state and are not exported: "
                      << "kestrel-check " << model_path << " EVIDENCE checks them by its own re-exploration"
                      << std::endl;
        return 0;
    } catch (const smt_stopped& e) {
        std::cerr << program << ": " << e.what() << "; " << out_path << " is not written" << std::endl;
        return 1;
    } catch (const std::bad_alloc&) {
        throw; // out of memory under a limit: no answer, as the checks end
    } catch (const std::exception& e) {
        std::cerr << program << ": " << e.what() << std::endl;
        return 1;
    }
}

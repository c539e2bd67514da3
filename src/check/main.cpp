// kestrel-check: checks a witness file written by kestrel against the
// thread transition system it answers, without trusting kestrel's engines.
//
//   kestrel-check FILE.tts WITNESS    (WITNESS "-": standard input)
//   kestrel-check FILE.spec WITNESS   (a net: a run or a certificate in the
//                                      net's terms, or evidence for its
//                                      translation)
//   kestrel-check DIR EVIDENCE        (a contest instance, or its
//                                      model.pnml, and kestrel --mcc's
//                                      evidence)
//   kestrel-check --smtlib OUT MODEL WITNESS   (the witness's obligations
//                                      as SMT-LIB 2, for a solver; MODEL
//                                      may be a contest instance)
//   kestrel-check -h | --help | --version
//   -t/--time-limit SECONDS, -m/--mem-limit MB anywhere (check/check_limits.h)
//
// Exit status: 0 when the witness is sound evidence of its verdict (and
// after --help or --version), 2 when it is not, 1 when either file cannot
// be read or the command line is wrong, 3 when a limit or a signal stopped
// the check (no answer).
#include "check/check_limits.h"
#include "check/contest_main.h"
#include "check/net_check.h"
#include "check/tts_system.h"
#include "check/witness.h"
#include "check/witness_check.h"
#include "io/pending_files.h"
#include "smtlib/smtlib_export.h"
#include "spec/file_text.h"
#include "spec/spec_parser.h"

#include <exception>
#include <functional>
#include <iostream>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string initial_text(const witness_problem_t& p)
{
    return "shared " + std::to_string(p.i_shared) + ", " +
           (p.single ? "one thread" : "any number of threads") + " in local " + std::to_string(p.i_local);
}

// The program's name without its folder, as the manual page shows it.
std::string program_name(const char* path)
{
    const std::string p = path;
    const std::size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

void usage(std::ostream& out, const std::string& program)
{
    out << "Usage: " << program << " [-t SECONDS] [-m MB] FILE.tts WITNESS\n"
        << "  or:  " << program << " [-t SECONDS] [-m MB] FILE.spec WITNESS\n"
        << "  or:  " << program << " [-t SECONDS] [-m MB] DIR EVIDENCE\n"
        << "Checks a witness written by kestrel --witness against the thread transition system\n"
        << "FILE.tts, or the net FILE.spec, without using kestrel's engines. WITNESS \"-\" reads\n"
        << "it from standard input.\n"
        << "DIR is a contest instance (its model.pnml and question files; DIR/model.pnml\n"
        << "also names it) and EVIDENCE what kestrel --mcc EXAMINATION DIR --witness wrote:\n"
        << "every answer's evidence is checked against the net and the question file.\n"
        << "\n"
        << "  --smtlib OUT    write the witness's obligations to OUT (\"-\": standard output)\n"
        << "                  as SMT-LIB 2 (QF_LIA) for a solver, instead of checking it:\n"
        << "                  " << program << " --smtlib OUT MODEL WITNESS\n"
        << "                  They are exactly what the check checks, and run as written with\n"
        << "                  \"z3 OUT\" and \"cvc5 OUT\": the witness holds when every obligation is\n"
        << "                  answered as its (set-info :status) says, and then both exit with 0.\n"
        << "                  " << program << " --smtlib OUT DIR EVIDENCE exports a contest run's\n"
        << "                  evidence: runs, pumps, refutations and bound certificates; a\n"
        << "                  complete exploration carries no markings to state, so it is only\n"
        << "                  named (in OUT and on standard output) and only the check itself\n"
        << "                  (" << program << " DIR EVIDENCE) confirms it.\n"
        << "  -t SECONDS      CPU time limit (also --time-limit; 0: none)\n"
        << "  -m MB           virtual memory limit in megabytes (also --mem-limit; 0: none)\n"
        << "  -h [ --help ]   print this help and exit\n"
        << "  --version       print the version and exit\n"
        << "\n"
        << "SIGINT, SIGTERM, SIGHUP and SIGALRM stop the check as a limit does; a second\n"
        << "signal ends it at once.\n"
        << "\n"
        << "Exit status: 0 the witness is sound evidence of its verdict, 2 it is not,\n"
        << "1 a file cannot be read or the command line is wrong, 3 a limit or a signal\n"
        << "stopped the check (no answer). With --smtlib: 0 written, 1 also when OUT is\n"
        << "the model or the witness (for a contest instance: model.pnml, a question file\n"
        << "or the evidence) or cannot be written." << std::endl;
}

witness_t read_witness_file(const std::string& path)
{
    std::istringstream in(read_witness_text(path, check_must_stop));
    return read_naming(path, [&] { return read_witness(in, check_must_stop); });
}

// The command line without the limit options, which take effect here;
// nothing when one of them is wrong (the error is printed).
std::optional<std::vector<std::string>> start_limits(int argc, char** argv)
{
    check_limits_t limits;
    std::vector<std::string> rest;
    try {
        rest = take_limit_options(std::vector<std::string>(argv + 1, argv + argc), limits);
        start_check_limits(limits, argv[0]);
        set_exit_cleanup(remove_pending_files); // an --smtlib OUT being written
    } catch (const std::exception& e) {
        std::cerr << argv[0] << ": " << e.what() << std::endl;
        return std::nullopt;
    }
    rest.insert(rest.begin(), argv[0]);
    return rest;
}

// Runs the checks; a limit or a signal that stopped them, or memory that
// ran short, ends the program without an answer.
int run_stoppable(const char* program, const std::function<int()>& checks)
{
    try {
        return checks();
    } catch (const work_stopped_t&) {
        std::cerr << program << ": no answer: " << check_stop_reason(false) << std::endl;
    } catch (const std::bad_alloc&) {
        std::cerr << program << ": no answer: " << check_stop_reason(true) << std::endl;
    }
    return check_exit_stopped;
}

int check_program(int argc, char** argv)
{
    const std::string first = argc > 1 ? argv[1] : "";
    if (argc == 2 && (first == "-h" || first == "--help")) {
        usage(std::cout, program_name(argv[0]));
        return 0;
    }
    if (argc == 2 && first == "--version") {
        std::cout << "kestrel-check 1.0" << std::endl;
        return 0;
    }
    if (argc == 5 && first == "--smtlib") {
        set_stop_at_once(true); // the export asks no stop callback
        return smtlib_main(argv[0], argv[2], argv[3], argv[4]);
    }
    if (argc != 3) {
        usage(std::cerr, program_name(argv[0]));
        return 1;
    }
    if (has_spec_extension(argv[1]))
        return check_spec_main(argv[0], argv[1], argv[2], check_must_stop);
    if (is_contest_model(argv[1]))
        return check_contest_main(argv[0], argv[1], argv[2], check_must_stop);
    tts_system_t sys;
    witness_t w;
    try {
        sys = read_tts_file(argv[1], check_must_stop);
        w = read_witness_file(argv[2]);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        std::cerr << argv[0] << ": " << e.what() << std::endl;
        return 1;
    }
    const std::string problem = "target " + state_text(w.problem.target) + ", initial " + initial_text(w.problem);
    if (const std::string reason = check_witness(sys, w, check_must_stop); !reason.empty()) {
        std::cout << "witness rejected (" << problem << "): " << reason << std::endl;
        return 2;
    }
    std::cout << "witness confirmed: VERIFICATION "
              << (w.verdict == witness_verdict_t::unsafe ? "FAILED" : "SUCCESSFUL") << " (" << problem
              << "): " << witness_summary(w) << std::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::optional<std::vector<std::string>> args = start_limits(argc, argv);
    if (!args)
        return 1;
    std::vector<char*> argp;
    for (std::string& a : *args)
        argp.push_back(a.data());
    return run_stoppable(argv[0], [&] { return check_program(static_cast<int>(argp.size()), argp.data()); });
}

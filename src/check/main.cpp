// kestrel-check: checks a witness file written by kestrel against the
// thread transition system it answers, without trusting kestrel's engines.
//
//   kestrel-check FILE.tts WITNESS    (WITNESS "-": standard input)
//   kestrel-check FILE.spec WITNESS   (a net: a run or a certificate in the
//                                      net's terms, or evidence for its
//                                      translation)
//   kestrel-check --smtlib OUT MODEL WITNESS   (the witness's obligations
//                                      as SMT-LIB 2, for a solver)
//   kestrel-check -h | --help | --version
//
// Exit status: 0 when the witness is sound evidence of its verdict (and
// after --help or --version), 2 when it is not, 1 when either file cannot
// be read or the command line is wrong.
#include "check/net_check.h"
#include "check/tts_system.h"
#include "check/witness.h"
#include "check/witness_check.h"
#include "smtlib/smtlib_export.h"
#include "spec/file_text.h"
#include "spec/spec_parser.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>
#include <sstream>
#include <string>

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
    out << "Usage: " << program << " FILE.tts WITNESS\n"
        << "  or:  " << program << " FILE.spec WITNESS\n"
        << "Checks a witness written by kestrel --witness against the thread transition system\n"
        << "FILE.tts, or the net FILE.spec, without using kestrel's engines. WITNESS \"-\" reads\n"
        << "it from standard input.\n"
        << "\n"
        << "  --smtlib OUT    write the witness's obligations to OUT (\"-\": standard output)\n"
        << "                  as SMT-LIB 2 (QF_LIA) for a solver, instead of checking it:\n"
        << "                  " << program << " --smtlib OUT MODEL WITNESS\n"
        << "                  They are exactly what the check checks, and run as written with\n"
        << "                  \"z3 OUT\" and \"cvc5 OUT\": the witness holds when every obligation is\n"
        << "                  answered as its (set-info :status) says, and then both exit with 0.\n"
        << "  -h [ --help ]   print this help and exit\n"
        << "  --version       print the version and exit\n"
        << "\n"
        << "Exit status: 0 the witness is sound evidence of its verdict, 2 it is not,\n"
        << "1 a file cannot be read or the command line is wrong. With --smtlib: 0 written,\n"
        << "1 as above." << std::endl;
}

witness_t read_witness_file(const std::string& path)
{
    if (path == "-")
        return read_witness(std::cin);
    std::string text;
    if (!read_file_text(path, text))
        throw std::runtime_error("cannot read " + path + " (" + std::strerror(errno) + ")");
    std::istringstream in(text);
    return read_witness(in);
}

} // namespace

int main(int argc, char** argv)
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
    if (argc == 5 && first == "--smtlib")
        return smtlib_main(argv[0], argv[2], argv[3], argv[4]);
    if (argc != 3) {
        usage(std::cerr, program_name(argv[0]));
        return 1;
    }
    if (has_spec_extension(argv[1]))
        return check_spec_main(argv[0], argv[1], argv[2]);
    tts_system_t sys;
    witness_t w;
    try {
        sys = read_tts_file(argv[1]);
        w = read_witness_file(argv[2]);
    } catch (const std::exception& e) {
        std::cerr << argv[0] << ": " << e.what() << std::endl;
        return 1;
    }
    const std::string problem = "target " + state_text(w.problem.target) + ", initial " + initial_text(w.problem);
    if (const std::string reason = check_witness(sys, w); !reason.empty()) {
        std::cout << "witness rejected (" << problem << "): " << reason << std::endl;
        return 2;
    }
    std::cout << "witness confirmed: VERIFICATION "
              << (w.verdict == witness_verdict_t::unsafe ? "FAILED" : "SUCCESSFUL") << " (" << problem
              << "): " << witness_summary(w) << std::endl;
    return 0;
}

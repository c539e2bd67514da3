// kestrel-check: checks a witness file written by kestrel against the
// thread transition system it answers, without trusting kestrel's engines.
//
//   kestrel-check FILE.tts WITNESS
//
// Exit status: 0 when the witness is sound evidence of its verdict, 2 when
// it is not, 1 when either file cannot be read.
#include "check/tts_system.h"
#include "check/witness.h"
#include "check/witness_check.h"

#include <exception>
#include <fstream>
#include <iostream>
#include <string>

namespace {

std::string initial_text(const witness_problem_t& p)
{
    return "shared " + std::to_string(p.i_shared) + ", " +
           (p.single ? "one thread" : "any number of threads") + " in local " + std::to_string(p.i_local);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " FILE.tts WITNESS" << std::endl;
        return 1;
    }
    tts_system_t sys;
    witness_t w;
    try {
        sys = read_tts_file(argv[1]);
        std::ifstream in(argv[2]);
        if (!in)
            throw std::runtime_error(std::string("cannot read ") + argv[2]);
        w = read_witness(in);
    } catch (const std::exception& e) {
        std::cerr << argv[0] << ": " << e.what() << std::endl;
        return 1;
    }
    const std::string problem = "target " + state_text(w.problem.target) + ", initial " + initial_text(w.problem);
    if (const std::string reason = check_witness(sys, w); !reason.empty()) {
        std::cout << "witness rejected (" << problem << "): " << reason << std::endl;
        return 2;
    }
    if (w.verdict == witness_verdict_t::unsafe)
        std::cout << "witness confirmed: VERIFICATION FAILED (" << problem << "): a run of " << w.steps.size()
                  << " step(s) from " << w.threads << " thread(s)" << std::endl;
    else if (w.has_relaxation)
        std::cout << "witness confirmed: VERIFICATION SUCCESSFUL (" << problem << "): a linear certificate of "
                  << w.relaxation.size() << " stage(s)" << std::endl;
    else
        std::cout << "witness confirmed: VERIFICATION SUCCESSFUL (" << problem << "): a certificate of "
                  << w.basis.size() << " minimal state(s)" << std::endl;
    return 0;
}

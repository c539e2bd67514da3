// The command line and the set-up phase of a run: option groups bound to
// the run settings and the engines' globals, the help text and the version
// banner, the resource limits, loading the problem, validating every
// setting in one place, preparing exploration traces and printing the
// problem summary.
//
// After a successful `setup`, `net` holds the problem with target and
// initial state, the engines' globals (settings.h) are set, and the run
// settings below are valid.
#pragma once

#include "core/bstate.h"
#include "kestrel/setup.h"

#include <string>
#include <vector>

struct run_settings_t {
    problem_options_t problem;
    std::string mode = "C";   // "C", "F", "B", "FB" or "FC"
    int fw_order = 0;         // forward work-set order: 0 small first, 1 large first, 2 random
    int bw_order = 0;         // backward work-set order, same values
    unsigned k = 2;           // sat-bound: backward saturation bound, bound of the k-cover
    unsigned acc_bound = 500; // acceleration bound of the forward search
    unsigned progress_ms = 0; // progress-table interval in milliseconds; 0: off
    bool stats = false;       // print the summary and the statistics blocks
    std::string witness_file; // where to write the evidence of the verdict; empty: nowhere
    bool check = false;       // check the evidence before printing the verdict
    std::string print_tts;    // .spec input: write the translated system there and stop; empty: run
    std::vector<BState> trace; // exploration order to replay (read-trace); empty otherwise
    std::string json_file;     // where to write the JSON report; empty: nowhere; "-": standard output
    bool quiet = false;        // standard output carries only the final line (and "-" outputs)
};

// The version of the program, as the banner and the JSON report give it.
constexpr const char* kestrel_version = "1.0";

// Reads --quiet and --json from the command line before it is parsed, so
// that a command line the parser rejects is still reported as asked.
void scan_output_options(int argc, char** argv, run_settings_t& settings);

// Runs the set-up phase. Returns -1 when the run should continue, otherwise
// the exit status: 0 after --help or --version, 1 after an input error
// ("INPUT ERROR: " and the message on standard output) or an unexpected
// exception (reported on standard error).
int setup(int argc, char** argv, run_settings_t& settings);

// The version banner; it ends without a newline.
std::string version_banner();

// The typed settings of a run and the program's version: plain data that the
// option parser (options.h) fills and the driver, the reports and the output
// checks read. Kept apart from the parser so that those can read the
// settings without including the set-up sequence, which includes them.
#pragma once

#include "backward/relax_use.h"
#include "cli/run_mode.h"
#include "core/bstate.h"
#include "core/priority_set.h"
#include "model/setup.h"
#include "run/settings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Every setting of a run, typed, as the command line gives it: the option
// parser fills it in one place (options.cpp), `apply_engine_settings` hands
// the engines' part to their globals, and nothing else reads the command line.
struct run_settings_t {
    problem_options_t problem;
    run_mode_t mode = run_mode_t::concurrent;
    work_order_t fw_order = order_small_first; // forward work-set order
    work_order_t bw_order = order_small_first; // backward work-set order
    int fw_weight = 0;        // forward work-set weight: 0 width ("W"), 1 depth ("D")
    int bw_weight = 0;        // backward work-set weight, same values
    unsigned k = 2;           // sat-bound: backward saturation bound, bound of the k-cover
    std::optional<unsigned> fw_sat_bound; // forward projection bound; not given: `k`
    unsigned acc_bound = 500; // acceleration bound of the forward search
    unsigned max_fw_width = 0; // successors this wide are blocked; 0: unbounded
    unsigned fw_threshold = 0; // seconds without a new projection before blocking; 0: off
    bool defer = false;        // defer states with only non-global predecessors
    relax_mode_t relax = relax_prune;
    std::uint64_t seed = 1;    // seed of the random work-set orders
    bool deterministic = false; // concurrent searches in lockstep
    std::pair<unsigned, unsigned> epoch{64, 1}; // forward and backward iterations of a lockstep epoch
    unsigned time_limit = 0;   // CPU seconds; 0: none
    unsigned wall_limit = 0;   // wall-clock seconds; 0: none
    std::string mcc_examination; // --mcc: the contest's examination to answer; empty: a coverability run
    unsigned mem_limit = 0;    // virtual memory in MB; 0: none
    graph_type_t graph_type = none;
    bool write_trace = false;  // write the exploration order beside the input
    bool read_trace = false;   // replay the exploration order written beside the input
    bool fw_info = false, pre_info = false, bw_info = false, hash_info = false; // diagnostic channels
    unsigned progress_ms = 0; // progress-table interval in milliseconds; 0: off
    bool stats = false;       // print the summary and the statistics blocks
    std::string witness_file; // where to write the evidence of the verdict; empty: nowhere
    bool check = false;       // check the evidence before printing the verdict
    std::string print_tts;    // .spec input: write the translated system there and stop; empty: run
    std::vector<BState> trace; // exploration order to replay (read-trace); empty otherwise
    std::string json_file;     // where to write the JSON report; empty: nowhere; "-": standard output
    bool json_refused = false; // the JSON path was refused (an input or another output): no report is written
    bool json_refusal_told = false; // an input error has said why
    bool quiet = false;        // standard output carries only the final line (and "-" outputs)
};

// The version of the program, as the banner and the JSON report give it.
constexpr const char* kestrel_version = "1.0";

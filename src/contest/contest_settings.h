// What a contest run is asked: the command line's --mcc, its limits and its
// outputs, and the last stage, which the program supplies: kestrel's own
// engines live above the contest's layer.
#pragma once

#include "contest/contest_run.h"

#include <functional>
#include <string>

struct contest_settings_t {
    std::string examination; // BK_EXAMINATION's value
    std::string folder;      // the instance folder (model.pnml and the question files)
    unsigned wall_seconds = 0; // 0: no limit
    unsigned memory_mb = 0;    // 0: no limit
    std::string witness_file;  // the evidence of every answer; empty: none
    std::string json_file;     // one entry per question; empty: none
    // The search stage: asks the engines about the questions still open,
    // until the time point given; none: no such stage.
    std::function<void(contest_run_t&, contest_clock_t::time_point)> search;
};

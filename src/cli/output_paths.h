// The files a run reads and the files it writes (io/output_conflicts.h
// checks them against each other before anything is written: no output may
// land on an input, and no two outputs may share a path, seen through hard
// links and symbolic links).
#pragma once

#include "io/output_conflicts.h"

#include <string>

struct run_settings_t;

// The name of the JSON report among the outputs.
constexpr const char* json_report_name = "JSON report";

// The files of the run the settings describe: the input file (or standard
// input), a target file, a trace read; the JSON report, the witness, the
// translated system, a trace written and, when `graphs`, the search graphs.
run_files_t run_files_of(const run_settings_t& settings, bool graphs);

// Whether `json_path` is the same file as any other argument of the
// command line (`json_index` is the position of the path in argv): checked
// before the command line is parsed, for a report on a command line the
// parser rejects.
bool named_elsewhere(int argc, char** argv, int json_index);

// The JSON report of a run (--json): one object with stable keys, built
// from the run report with a JSON library, so that every text is escaped
// correctly. The keys are documented in the README ("Using kestrel from
// scripts"); a key is never renamed or removed, new keys may be added.
#pragma once

#include "kestrel/run_report.h"

#include <nlohmann/json.hpp>
#include <string>

// The object for `report`; the peak memory is read from the OS now.
nlohmann::json json_report(const run_report_t& report);

// Checks before the run that the report file can be written (see
// output_files.h) and truncates it, so that a run that ends abruptly leaves
// an empty file rather than an older report. "-" is standard output and is
// not touched. Throws std::logic_error naming the path when it cannot be.
void prepare_json_file(const std::string& path, const std::string& input_file);

// Writes the object on one line and a newline to `path` ("-": the result
// stream of output_mode.h; a file is replaced as a whole). Returns false
// when it cannot be written.
bool write_json_report(const std::string& path, const run_report_t& report);

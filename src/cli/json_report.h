// The JSON report of a run (--json): one object with stable keys, built
// from the run report with a JSON library, so that every text is escaped
// correctly. The keys are documented in the README ("Using kestrel from
// scripts"); a key is never renamed or removed, new keys may be added.
#pragma once

#include "cli/run_report.h"

#include <nlohmann/json.hpp>
#include <string>

// The object for `report`; the peak memory is read from the kernel now.
nlohmann::json json_report(const run_report_t& report);

// The object on one line and a newline, as written.
std::string json_report_text(const run_report_t& report);

// Writes the report to `path` ("-": the result stream of output_mode.h; a
// file is replaced as a whole). Returns "" or why it could not be written.
std::string write_json_report(const std::string& path, const run_report_t& report);

// Reporting built on the statistics counters: the periodic progress table of
// the reporter thread, the bucket distribution of the forward state set, and
// the label format of every statistics block.
#pragma once

#include "core/ostate.h"

#include <string>

// A statistics label: the text padded with spaces to 32 characters, then ": ".
std::string stats_label(const std::string& text);

// Reporter thread body: every `interval` milliseconds writes one row of the
// counters (and the process size in MiB) to standard output ("stdout") or
// to the file `target`, until either engine is done (at least one row, also
// when the search ended before this thread ran); interval 0 returns at
// once. Throws std::runtime_error when the file cannot be written. The sleep
// is an interruption point.
void print_bw_stats(unsigned interval, std::string target);

// Writes the bucket-size distribution of the set to `os`.
void print_hash_stats(std::ostream& os, const ostate_set_t& set);

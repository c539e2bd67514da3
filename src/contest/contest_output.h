// The files a contest run writes at its end: the evidence of every answer
// (contest_evidence.h), and with --json one JSON object with an entry per
// question: its id, the answer or null, the techniques, the seconds from
// the start to the answer, the kinds of evidence, and why it was not
// answered (unreadable, or no stage decided it).
//
// Invariant: each file is written whole or not at all (output_files.h).
#pragma once

#include "contest/contest_settings.h"

void write_contest_outputs(const contest_run_t& run, const contest_settings_t& settings);

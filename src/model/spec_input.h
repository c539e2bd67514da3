// A .spec net, or a net built in memory (the contest's search stage), as the
// problem of a run: the net is read and translated into
// the global `net` (see spec/spec_translate.h for the encoding), its target
// is HIT|FLAG and its initial state INIT with any number of threads in
// POOL. The net and its translation stay loaded for the rest of the run, so
// that the summary and the evidence can speak of places and rules.
//
// Invariant: once `load_spec_problem` or `load_net_problem` returned,
// `loaded_spec()` is set and
// `net` holds exactly the transitions of its translation, transition i with
// id i.
#pragma once

#include "model/problem_options.h"
#include "spec/spec_net.h"
#include "spec/spec_translate.h"

#include <iosfwd>
#include <string>

struct loaded_spec_t {
    std::string path;
    petri_net_t net;
    spec_tts_t tts;
};

// Whether the problem is a .spec net: by --format, else by the extension.
bool is_spec_input(const problem_options_t& options);
// Reads, translates and sets up the problem. Throws std::logic_error with
// the user's message: a fault of the file (naming its line), or options
// that a .spec input does not take (--target, the initial-state options).
void load_spec_problem(const problem_options_t& options);
// The same for a net that comes from no .spec file (a contest question's
// net, say): `name` stands for the input in messages and summaries. The
// net's transitions and cones are named by their `line` in the evidence,
// so each should have a line of its own. Throws std::logic_error when the
// net cannot be translated (a cycle of transfers, a system too large).
void load_net_problem(petri_net_t net, const std::string& name);
// The net of the run; nullptr when the input is a .tts file.
const loaded_spec_t* loaded_spec();
// Forgets the loaded net (tests, between problems).
void unload_spec();

// The net in its own terms: places, rules by line, initial values, cones.
void print_spec_summary(std::ostream& os, const loaded_spec_t& spec);
// Writes the translated system as a .tts file ("-": standard output), a
// file as a whole. Throws std::logic_error "cannot write the translated
// system to PATH (reason)" when it cannot, and run_stopped_t when a limit or
// a signal ends the writing (a file is then not written).
void write_translated_tts(const std::string& path, const loaded_spec_t& spec);

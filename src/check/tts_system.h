// A thread transition system as its file states it, for checking evidence:
// every transition keeps the 1-based line it was written on, and spawns stay
// spawns. This reader is separate from the engines' reader on purpose, so
// that a fault there cannot hide a fault in the evidence.
//
// Invariant: every transition's shared states are below S and its local
// states below L; transitions are in file order.
#pragma once

#include "spec/stop_poll.h"

#include <string>
#include <string_view>
#include <vector>

enum class move_kind_t { thread, broadcast, spawn };

struct tts_transition_t {
    unsigned line = 0;                   // 1-based line of the input file
    unsigned s1 = 0, l1 = 0, s2 = 0, l2 = 0;
    move_kind_t kind = move_kind_t::thread;
};

struct tts_system_t {
    unsigned S = 0, L = 0;
    std::vector<tts_transition_t> transitions;
};

// Reads the text of a .tts file. Throws std::runtime_error with the line
// number for anything that is not a well-formed system, work_stopped_t
// once `stop` holds (asked every 4096 lines).
tts_system_t parse_tts_text(std::string_view text, const stop_fn_t& stop = {});
// Reads the file at `path`; throws std::runtime_error when it cannot be read
// or is no text (spec/file_text.h), or one as parse_tts_text's with the
// file named ("PATH: line N: ...").
tts_system_t read_tts_file(const std::string& path, const stop_fn_t& stop = {});

// "->", "~>" or "+>".
const char* move_separator(move_kind_t kind);
// The transition as a witness shows it: "s1 l1 SEP s2 l2".
std::string transition_text(const tts_transition_t& t);

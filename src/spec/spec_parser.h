// Parser of .spec files (Petri nets and transfer nets for coverability):
//
//   vars     NAME ...
//   rules    GUARD, ... -> UPDATE, ... ;   ...     (either list may be empty)
//   init     NAME = C, NAME >= C, ...
//   target   NAME >= C, ...   NAME >= C, ...       (cones, juxtaposed)
//   invariants ...                                 (optional, not read)
//
// A guard is "NAME >= C"; an update is "NAME' = TERM + TERM - C ..." with
// terms places or constants. Zero tests (=, <=, intervals), reachability
// targets, assignments of a nonzero constant, copies of a place's tokens
// into another and anything else that coverability of a thread transition
// system cannot express are rejected with a spec_error naming the line.
#pragma once

#include "spec/spec_net.h"
#include "spec/stop_poll.h"

#include <string>
#include <string_view>

// Both throw work_stopped_t once `stop` holds (asked every 4096 tokens).
petri_net_t parse_spec(std::string_view text, const stop_fn_t& stop = {});
// Reads the file at `path`; a file that cannot be read is a spec_error too,
// and every message names the file ("PATH: line N: ...").
petri_net_t read_spec_file(const std::string& path, const stop_fn_t& stop = {});
// The text of the file at `path`; a spec_error when it cannot be read (or
// is no text: file_text.h), naming the file `shown_path` when one is given.
std::string read_spec_text(const std::string& path, const stop_fn_t& stop = {}, const std::string& shown_path = "");
// Whether `path` names a .spec file by its extension.
bool has_spec_extension(const std::string& path);

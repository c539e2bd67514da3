// The names an output is written under before it is renamed over its path:
// in the output's own folder (so that the rename is atomic), carrying the
// writer's process id, so that a later writer of the same output can tell
// the temporaries that a writer no longer running has left behind.
//
// The temporaries of OUT are "OUT.tmp.<pid>.XXXXXX" (mkstemp's six letters
// or digits) and, written by kestrel's interrupt handler,
// "OUT.tmp.interrupted.<pid>". A file name too long to take the suffix
// within NAME_MAX gets ".kestrel.tmp.<hash of the name>." in its place, in
// the same folder. Recognising is exact: a name is a temporary of OUT only
// when it is one of these forms in full, for OUT's own file name, with a
// pid in decimal digits, without a leading zero, greater than 0 and within
// pid_t; anything else (a longer or shorter name, another file's
// temporaries) is not.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

// The temporary name beside `path` ending in `tail`.
std::string temporary_name(const std::string& path, const std::string& tail);

// The name this process writes `path` under, for mkstemp: "...<pid>.XXXXXX".
std::string writer_temporary_template(const std::string& path);

// The writer's pid when `entry` (a name in the folder of the output) is a
// temporary of the output whose file name is `file_name`.
std::optional<pid_t> temporary_writer(std::string_view entry, std::string_view file_name);

// The temporary files of an output (named as temporary_names.h says):
// created exclusively beside the file they will replace, and the ones a
// writer that no longer runs has left behind removed by the next writer.
//
// A temporary counts as left behind only when its writer's pid names no
// process (kill(pid, 0) fails with ESRCH): one of a live writer, or of a
// pid that another process has taken since, is kept, and so is anything
// that is not a regular file or does not match a temporary of this output
// in full.
#pragma once

#include <string>

// Creates a fresh file beside `path` under this process's temporary name
// (mkstemp: never a name that exists, never through a link planted there).
// Returns its descriptor and sets `name`, or returns -1 with errno set.
int create_temporary_beside(const std::string& path, std::string& name);

// Removes the temporaries of `path` left by writers that no longer run;
// returns how many. Errors (a folder that cannot be read, a file another
// user owns in a sticky folder) leave the files where they are.
int remove_stale_temporaries(const std::string& path);

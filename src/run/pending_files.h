// The temporary files a run is writing, for the interrupt handler to remove:
// the registry lies in src/io (io/pending_files.h), shared with kestrel-check;
// this header keeps its name among the run's files.
#pragma once

#include "io/pending_files.h"

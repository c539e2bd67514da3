// Temporary files being written (whole_file.h, staged_file.h), listed where
// a signal handler finds them: a handler that ends the process at once (a
// second interrupt of kestrel) removes them first, so that no partial file
// is left under any name.
//
// Registering and releasing run in normal context, on any thread; the
// removal runs in the handler and reads only lock-free atomics and fixed
// buffers and calls unlink(2), so it is async-signal-safe. A name is in at
// most one slot; a slot is free again once released.
#pragma once

#include <string>

// Lists `path`; returns its slot, or -1 when every slot is taken or the
// path is too long (the file is then not removed by the handler).
int register_pending_file(const std::string& path);
// Takes the file of `slot` off the list (no-op for -1).
void release_pending_file(int slot);
// Takes `path` off the list wherever it is listed.
void release_pending_path(const std::string& path);
// Removes every listed file. Async-signal-safe.
void remove_pending_files() noexcept;

// The process's memory figures as the kernel keeps them in
// /proc/self/status: the peak resident set (VmHWM), the peak virtual size
// (VmPeak) and the current resident set (VmRSS), in KiB. They belong to
// this program alone: they start afresh at exec, unlike getrusage's peak,
// which keeps the high-water mark of the process before it.
//
// Reading uses only open(2), read(2) and close(2) on a stack buffer, so the
// signal handler may read them too.
#pragma once

#include <cstdint>

enum proc_memory_field_t { vm_hwm, vm_peak, vm_rss };

// The figure in KiB; 0 when the file cannot be read or lacks the field.
// Async-signal-safe.
std::uint64_t proc_memory_kib(proc_memory_field_t field) noexcept;

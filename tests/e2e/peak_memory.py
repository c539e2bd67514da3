#!/usr/bin/env python3
"""The peak memory kestrel reports is its own, not its parent's.

    peak_memory.py KESTREL MODEL TARGET

A parent that has touched 300 MB forks and execs kestrel with --quiet
--json -. The kernel's getrusage peak survives exec, so the child's
ru_maxrss (as wait4 gives it) is at least the parent's 300 MB; the report's
peak_rss_kib must be kestrel's own, far below. Exits 77 (skipped) when the
kernel does not carry the peak across exec, since the check then shows
nothing.
"""
import json
import os
import sys

kestrel, model, target = sys.argv[1:4]
touched = b"\x01" * (300 << 20)  # written, so resident

read_end, write_end = os.pipe()
pid = os.fork()
if pid == 0:
    os.dup2(write_end, 1)
    os.close(read_end)
    os.execv(kestrel, [kestrel, "--quiet", "--json", "-", "--target", target, model])
os.close(write_end)
with os.fdopen(read_end) as out:
    lines = out.read().splitlines()
_, status, usage = os.wait4(pid, 0)
del touched

child_peak_kib = usage.ru_maxrss  # KiB on Linux
if child_peak_kib < 250 << 10:
    print(f"skipped: the child's getrusage peak is {child_peak_kib} KiB; the parent's did not carry over")
    sys.exit(77)
report = json.loads(lines[0])
reported = report["peak_rss_kib"]
print(f"getrusage peak of the child: {child_peak_kib} KiB; kestrel reports {reported} KiB")
if os.waitstatus_to_exitcode(status) not in (0, 10) or report["status"] not in ("SAFE", "UNSAFE"):
    print(f"FAIL: the run ended with {report['status']}")
    sys.exit(1)
if not 0 < reported < 150 << 10:
    print("FAIL: the reported peak is not kestrel's own")
    sys.exit(1)
print("all checks passed")

#!/usr/bin/env python3
"""The peak memory kestrel reports is its own, not its parent's.

    peak_memory.py KESTREL MODEL TARGET

kestrel runs twice with --quiet --json -: first from this script as it
is, which gives its own peak P (larger under a sanitizer), then forked
from this script after it has touched P + 300 MB. The kernel's getrusage
peak survives exec, so the second child's ru_maxrss (as wait4 gives it) is
at least P + 300 MB; the second report's peak_rss_kib must stay near P.
Exits 77 (skipped) when the kernel does not carry the peak across exec,
since the check then shows nothing.
"""
import json
import os
import sys

kestrel, model, target = sys.argv[1:4]
MB = 1 << 10  # in KiB


def run_kestrel():
    """Forks and execs kestrel; its report and wait4's peak of the child."""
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
    report = json.loads(lines[0])
    if os.waitstatus_to_exitcode(status) not in (0, 10) or report["status"] not in ("SAFE", "UNSAFE"):
        print(f"FAIL: the run ended with {report['status']}")
        sys.exit(1)
    return report["peak_rss_kib"], usage.ru_maxrss  # KiB on Linux


own, _ = run_kestrel()
touched = b"\x01" * ((own + 300 * MB) << 10)  # written, so resident
reported, child_peak = run_kestrel()
del touched
print(f"kestrel alone reports {own} KiB; after a parent of {own + 300 * MB} KiB it reports {reported} KiB, "
      f"getrusage gives the child {child_peak} KiB")
if child_peak < own + 250 * MB:
    print("skipped: the parent's peak did not carry over exec")
    sys.exit(77)
if not 0 < reported < own + 100 * MB:
    print("FAIL: the reported peak is not kestrel's own")
    sys.exit(1)
print("all checks passed")

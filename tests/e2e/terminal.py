#!/usr/bin/env python3
"""What kestrel does at a terminal that it does not do for scripts: the
status line, shown and cleared before anything else is written, and the
line break after the version banner.

    terminal.py KESTREL TOKEN_RING_SCRIPT

Each case runs kestrel on a model that takes minutes (token_ring.sh 14 9)
and ends it with SIGTERM after 3.5 s, longer than the status line waits
before it shows.
At a terminal (a pseudo-terminal on standard output and standard error)
the line must appear, and every time it is drawn ("\\r" the text "\\e[K")
the next thing written must be a new drawing or its clearing ("\\r\\e[K"),
so that no other text lands after it on its line. With standard error
not a terminal, with --quiet or with --json -, it must not appear at all.
The version banner ends with a line break at a terminal only (scripts get
the banner as it always was, without one).
"""
import os
import pty
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

kestrel, token_ring = sys.argv[1:3]
scratch = tempfile.mkdtemp()
model = os.path.join(scratch, "ring.tts")
with open(model, "w") as f:
    subprocess.run(["bash", token_ring, "14", "9"], stdout=f, check=True)
target = re.search(r"^# expect: SAFE --target (\S+)", open(model).read(), re.M).group(1)
DRAW = b"\rkestrel: "
CLEAR = b"\r\x1b[K"
failures = []


def run(extra, terminal, end_after=3.5):
    args = [kestrel, "--relax", "off", "--target", target, model] + extra if end_after else [kestrel] + extra
    if terminal:
        master, slave = pty.openpty()
        p = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=slave, stderr=slave)
        os.close(slave)
    else:
        p = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if end_after:
        time.sleep(end_after)
        p.send_signal(signal.SIGTERM)
    if not terminal:
        out, err = p.communicate()
        return out + err, p.returncode
    out = b""
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:  # the other end closed
            break
        if not chunk:
            break
        out += chunk
    os.close(master)
    return out, p.wait()


def check_terminal():
    out, status = run([], True)
    if DRAW not in out:
        failures.append(f"no status line at a terminal (exit status {status}): {out[-400:]!r}")
        return
    at = 0
    while (at := out.find(DRAW, at)) >= 0:
        end = out.find(b"\x1b[K", at)
        rest = out[end + 3:] if end >= 0 else b""
        if end < 0 or not (rest.startswith(CLEAR) or rest.startswith(DRAW)):
            failures.append(f"the status line is followed by other text: {out[at:at + 200]!r}")
        at += len(DRAW)
    if b"terminated by SIGTERM; no verdict" not in out:
        failures.append(f"the run did not end as asked: {out[-400:]!r}")


def check_absent(name, extra, terminal):
    out, _ = run(extra, terminal)
    if b"kestrel: " in out or b"\x1b[K" in out:
        failures.append(f"a status line {name}: {out[-400:]!r}")


def check_banner_end():
    at_terminal, _ = run(["--version"], True, end_after=0)
    piped, _ = run(["--version"], False, end_after=0)
    if not at_terminal.endswith(b"\r\n") or piped.endswith(b"\n"):
        failures.append(f"the banner ends with {at_terminal[-12:]!r} at a terminal, {piped[-12:]!r} in a pipe")


check_terminal()
check_absent("with standard error not a terminal", [], False)
check_absent("with --quiet", ["--quiet"], True)
check_absent("with --json -", ["--json", "-"], True)
check_banner_end()
shutil.rmtree(scratch)
for f in failures:
    print("FAIL: " + f)
print(f"{len(failures)} failed checks" if failures else "all checks passed")
sys.exit(1 if failures else 0)

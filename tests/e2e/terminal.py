#!/usr/bin/env python3
"""What kestrel does at a terminal that it does not do for scripts: the
status line, shown and cleared before anything else is written, and the
line break after the version banner.

    terminal.py KESTREL BINARY_COUNTER_SCRIPT

Each case runs kestrel on a model that no search decides
(binary_counter.sh 60, with --i-single) and ends it with SIGTERM. At a
terminal (a pseudo-terminal on standard output and standard error) the
test waits until the status line has been drawn, then ends the run: every
time the line is drawn ("\\r" the text "\\e[K") the next thing written
must be a new drawing or its clearing ("\\r\\e[K"), so that no other text
lands after it on its line. With standard error not a terminal, with
--quiet or with --json -, the line must not appear at all: the run is
ended once it has run twice as long as the status line waits before it
shows (by the process's own elapsed time; the run cannot end by itself).
The version banner ends with a line break at a terminal only (scripts get
the banner as it always was, without one).

Every wait gives up after WAIT_LIMIT seconds with a failed check that says
what it waited for.
"""
import os
import pty
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

kestrel, counter = sys.argv[1:3]
WAIT_LIMIT = float(os.environ.get("KESTREL_WAIT_LIMIT", "120"))
STATUS_DELAY = 2.0  # seconds from the start of the program to the first drawing
scratch = tempfile.mkdtemp()
model = os.path.join(scratch, "counter.tts")
with open(model, "w") as f:
    subprocess.run(["bash", counter, "60"], stdout=f, check=True)
target = re.search(r"^# expect: [A-Z]+ --target (\S+)", open(model).read(), re.M).group(1)
RUN = [kestrel, "--relax", "off", "--i-single", "--target", target, model]
DRAW = b"\rkestrel: "
CLEAR = b"\r\x1b[K"
failures = []


def elapsed(pid):
    """Seconds since the process started, by the kernel's clock."""
    with open(f"/proc/{pid}/stat") as f:
        start_ticks = int(f.read().rsplit(")", 1)[1].split()[19])
    with open("/proc/uptime") as f:
        uptime = float(f.read().split()[0])
    return uptime - start_ticks / os.sysconf("SC_CLK_TCK")


def searching(pid):
    """Whether the search has started: the engine threads run beside the main one."""
    return len(os.listdir(f"/proc/{pid}/task")) >= 3


class Terminal:
    """A pseudo-terminal on standard output and standard error of a process;
    collects everything written to it."""

    def __init__(self, args):
        self.master, slave = pty.openpty()
        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=slave, stderr=slave)
        os.close(slave)
        self.out = b""
        self.closed = False

    def read(self, timeout):
        """Reads what is there within `timeout` seconds; False once the other end closed."""
        if self.closed:
            return False
        ready, _, _ = select.select([self.master], [], [], timeout)
        if ready:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:  # the other end closed
                chunk = b""
            if not chunk:
                self.closed = True
                return False
            self.out += chunk
        return True

    def finish(self):
        """Reads to the end (at most WAIT_LIMIT seconds); the exit status, None on a hang."""
        deadline = time.monotonic() + WAIT_LIMIT
        while self.read(0.1) and time.monotonic() < deadline:
            pass
        os.close(self.master)
        return reap(self.process, "the run to end after SIGTERM at a terminal")


def reap(process, what):
    try:
        return process.wait(timeout=WAIT_LIMIT)
    except subprocess.TimeoutExpired:
        failures.append(f"gave up after {WAIT_LIMIT:.0f} s waiting for {what}")
        process.kill()
        process.wait()
        return None


def wait_for(what, condition, process, step=None):
    """Polls `condition` (after `step`, which reads output) until it holds;
    False, after a failed check, when the process ends first or after WAIT_LIMIT seconds."""
    deadline = time.monotonic() + WAIT_LIMIT
    while True:
        if step:
            step()
        try:
            if condition():
                return True
        except FileNotFoundError:  # the process is gone
            pass
        if process.poll() is not None:
            failures.append(f"the run ended (exit status {process.returncode}) while the test waited for {what}")
            return False
        if time.monotonic() > deadline:
            failures.append(f"gave up after {WAIT_LIMIT:.0f} s waiting for {what}")
            process.kill()
            return False
        if not step:
            time.sleep(0.02)


def drawn(out):
    at = out.find(DRAW)
    return at >= 0 and out.find(b"\x1b[K", at) >= 0


def check_terminal():
    t = Terminal(RUN)
    if wait_for("the status line at a terminal", lambda: drawn(t.out), t.process, lambda: t.read(0.1)):
        t.process.send_signal(signal.SIGTERM)
    status = t.finish()
    out = t.out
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
    if b"terminated by SIGTERM; no verdict" not in out or status != 5:
        failures.append(f"the run did not end as asked (exit status {status}): {out[-400:]!r}")


def check_absent(name, extra, terminal):
    """No status line in a run that has gone on well past the line's delay."""
    args = RUN + extra
    if terminal:
        t = Terminal(args)
        process, step = t.process, lambda: t.read(0.05)
    else:
        log = open(os.path.join(scratch, "log"), "w+b")
        process, step = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=log, stderr=log), None
    what = f"the search to run for {2 * STATUS_DELAY:.0f} s {name}"
    if wait_for(what, lambda: searching(process.pid) and elapsed(process.pid) > 2 * STATUS_DELAY, process, step):
        process.send_signal(signal.SIGTERM)
    if terminal:
        t.finish()
        out = t.out
    else:
        reap(process, f"the run to end after SIGTERM {name}")
        log.seek(0)
        out = log.read()
        log.close()
    if b"kestrel: " in out or b"\x1b[K" in out:
        failures.append(f"a status line {name}: {out[-400:]!r}")
    if process.returncode != 5:
        failures.append(f"exit status {process.returncode} after SIGTERM {name}, expected 5: {out[-400:]!r}")


def check_banner_end():
    t = Terminal([kestrel, "--version"])
    t.finish()
    piped = subprocess.run([kestrel, "--version"], stdin=subprocess.DEVNULL, capture_output=True, timeout=WAIT_LIMIT)
    if not t.out.endswith(b"\r\n") or piped.stdout.endswith(b"\n"):
        failures.append(f"the banner ends with {t.out[-12:]!r} at a terminal, {piped.stdout[-12:]!r} in a pipe")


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

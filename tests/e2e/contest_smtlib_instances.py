#!/usr/bin/env python3
"""A few of the contest's own instances (the COUNT smallest archives of
../shared/mcc/INPUTS, unpacked to a temporary folder), each examination run
as the contest runs it (BenchKit_head.sh, SECONDS each) with its evidence
written; every evidence with an answer is confirmed by kestrel-check, then
exported with kestrel-check --smtlib and answered by z3, which must answer
every obligation as its status says (bench/smt_answers.py). Solver time
depends on the machine: each run gets a generous timeout, and no time is
asserted. An export larger than MAX_BYTES is reported and not solved, so
that the test stays bounded in size. Evidence with a trap is also
tampered (its first trap loses its first place): kestrel-check's outcome
and z3's on the export of the copy must agree. Angiogenesis-PT-01 joins the
sample for its refutations with traps.

usage: contest_smtlib_instances.py KESTREL KESTREL_CHECK MCC_DIR ROOT [COUNT] [SECONDS]
Exits 77 when MCC_DIR or z3 is missing."""

import os
import shutil
import subprocess
import sys
import tarfile
import tempfile

EXAMINATIONS = ["ReachabilityCardinality", "ReachabilityFireability", "UpperBounds", "OneSafe", "QuasiLiveness"]
MAX_BYTES = 64 << 20
SOLVER_SECONDS = 1200


def sanitized(program):
    """A sanitizer build runs without a memory limit (its reserved address
    space would exceed any)."""
    with open(program, "rb") as f:
        data = f.read()
    return b"__asan_init" in data or b"__tsan_init" in data


def smallest(inputs, count):
    archives = sorted(f for f in os.listdir(inputs) if f.endswith(".tgz"))
    archives.sort(key=lambda f: os.path.getsize(os.path.join(inputs, f)))  # stable: ties by name
    return [f[:-4] for f in archives[:count]]


def solved(smt2, answers):
    """Whether z3 answers every obligation of the export as expected."""
    z = subprocess.run(["z3", smt2], capture_output=True, text=True, timeout=SOLVER_SECONDS)
    with open(smt2 + ".z3", "w") as f:
        f.write(z.stdout)
    ok = subprocess.run([sys.executable, answers, smt2, smt2 + ".z3"], capture_output=True, text=True)
    return z.returncode == 0 and ok.stdout.startswith("ok "), ok.stdout.strip()


def trap_tampered(checker, answers, folder, evidence):
    """The failures of the copy whose first trap loses its first place."""
    lines = open(evidence).read().split("\n")
    at = next((i for i, line in enumerate(lines) if line.startswith("trap ") and len(line.split()) > 3), None)
    if at is None:
        return []
    words = lines[at].split()
    lines[at] = " ".join(words[:2] + words[3:])
    copy = evidence + ".trap"
    with open(copy, "w") as f:
        f.write("\n".join(lines))
    c = subprocess.run([checker, folder, copy], capture_output=True, text=True)
    e = subprocess.run([checker, "--smtlib", copy + ".smt2", folder, copy], capture_output=True, text=True)
    if e.returncode != 0:
        return [f"the export of the trap tampered copy failed: {(e.stdout + e.stderr).strip()[:300]}"]
    holds, said = solved(copy + ".smt2", answers)
    if holds != (c.returncode == 0):
        return [f"a trap tampered copy: kestrel-check exits {c.returncode}, z3 on its export says {said[:200]}"]
    print(f"trap tampered ({os.path.basename(evidence)}): kestrel-check exits {c.returncode}, the export agrees")
    return []


def examine(kestrel, checker, root, answers, folder, evidence, ex, seconds, memory):
    """The failures of one examination's evidence, and its obligations."""
    env = dict(os.environ, BK_EXAMINATION=ex, BK_TIME_CONFINEMENT=seconds, BK_MEM_CONFINEMENT=memory,
               BK_BIN_PATH=os.path.dirname(os.path.abspath(kestrel)), KESTREL_OPTIONS=f"--witness {evidence}")
    r = subprocess.run(["bash", os.path.join(root, "BenchKit_head.sh")], cwd=folder, env=env, capture_output=True,
                       text=True, timeout=int(seconds) + 120)
    if r.returncode != 0:
        return [f"exit status {r.returncode}: {r.stderr.strip()[:300]}"], 0
    if "FORMULA" not in r.stdout:
        return [], 0
    c = subprocess.run([checker, folder, evidence], capture_output=True, text=True)
    if c.returncode != 0:
        return [f"kestrel-check does not confirm the evidence: {(c.stdout + c.stderr).strip()[:300]}"], 0
    smt2 = evidence + ".smt2"
    e = subprocess.run([checker, "--smtlib", smt2, folder, evidence], capture_output=True, text=True)
    if e.returncode != 0:
        return [f"the export failed: {(e.stdout + e.stderr).strip()[:300]}"], 0
    if os.path.getsize(smt2) > MAX_BYTES:
        print(f"not solved: {smt2} has {os.path.getsize(smt2)} bytes")
        return [], 0
    holds, said = solved(smt2, answers)
    if not holds:
        return [f"z3 does not confirm the export: {said[:300]}"], 0
    return trap_tampered(checker, answers, folder, evidence), int(said.split()[1])


def main():
    kestrel, checker, mcc, root = sys.argv[1:5]
    count = int(sys.argv[5]) if len(sys.argv) > 5 else 6
    seconds = sys.argv[6] if len(sys.argv) > 6 else "4"
    inputs = os.path.join(mcc, "INPUTS")
    if not os.path.isdir(inputs):
        print(f"skipped: no contest instances at {mcc}")
        return 77
    if shutil.which("z3") is None:
        print("skipped: z3 is not installed")
        return 77
    answers = os.path.join(root, "bench", "smt_answers.py")
    memory = "0" if sanitized(kestrel) else "4096"
    failures, exported, obligations = [], 0, 0
    with tempfile.TemporaryDirectory() as work:
        for instance in smallest(inputs, count) + ["Angiogenesis-PT-01"]:
            with tarfile.open(os.path.join(inputs, instance + ".tgz")) as t:
                t.extractall(work)
            folder = os.path.join(work, instance)
            for ex in EXAMINATIONS:
                evidence = os.path.join(work, f"{instance}-{ex}.evidence")
                found, n = examine(kestrel, checker, root, answers, folder, evidence, ex, seconds, memory)
                failures += [f"{instance} {ex}: {f}" for f in found]
                exported += 1 if n else 0
                obligations += n
            subprocess.run(["rm", "-rf", folder])
    print(f"{exported} exports confirmed by z3, {obligations} obligations, {len(failures)} failures")
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures or exported == 0 else 0


if __name__ == "__main__":
    sys.exit(main())

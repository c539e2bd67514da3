#!/usr/bin/env python3
"""The contest's own instances against their agreed answers: a fixed sample
of ../shared/mcc (every STEP-th instance by name, then the slice that
KESTREL_SWEEP_SCALE asks for), each examination run as the contest runs it
(BenchKit_head.sh, BK_TIME_CONFINEMENT seconds) with its evidence written,
and every answer given checked two ways:
  - against the agreed answer (oracle/): on a file whose question ids are
    all of 2025 a different answer fails the test; on a file that mixes in
    ids of other years (whose key may answer other questions) it is only
    reported, the evidence deciding;
  - by kestrel-check on the evidence, which must confirm every answer.
How many questions get an answer depends on the machine's speed; whether
an answer is right does not, and that is what this checks.

usage: contest_instances.py KESTREL KESTREL_CHECK MCC_DIR ROOT [STEP] [SECONDS]
Exits 77 when MCC_DIR is missing."""

import os
import re
import subprocess
import sys
import tarfile
import tempfile

FORMULA = re.compile(r"^FORMULA (\S+) (\S+) TECHNIQUES")
EXAMINATIONS = {"ReachabilityCardinality": "RC", "ReachabilityFireability": "RF", "UpperBounds": "UB",
                "OneSafe": "OS", "QuasiLiveness": "QL"}


def sweep_takes(index):
    """The slice of KESTREL_SWEEP_SCALE, as tests/e2e/check.sh takes it."""
    scale = os.environ.get("KESTREL_SWEEP_SCALE", "1") or "1"
    m = re.fullmatch(r"1/(\d{1,9})(?::(\d{1,9}))?", scale)
    if scale == "1" or not m:
        return True
    divisor, offset = int(m.group(1)), int(m.group(2) or 0)
    return ((index * 2654435761) % 4294967296 >> 16) % divisor == offset


def oracle(mcc, instance, ex):
    answers = {}
    path = os.path.join(mcc, "oracle", f"{instance}-{EXAMINATIONS[ex]}.out")
    if os.path.exists(path):
        for line in open(path):
            m = re.match(r"^FORMULA (\S+) (\S+)", line)
            if m:
                answers[m.group(1)] = m.group(2)
    return answers


def mixed_years(path):
    """Whether a question file holds ids of other years than 2025."""
    ids = re.findall(r"<id>([^<]*)</id>", open(path).read())
    return any("-2025-" not in i for i in ids)


def main():
    kestrel, checker, mcc, root = sys.argv[1:5]
    step = int(sys.argv[5]) if len(sys.argv) > 5 else 14
    seconds = sys.argv[6] if len(sys.argv) > 6 else "4"
    if not os.path.isdir(os.path.join(mcc, "INPUTS")):
        print(f"skipped: no contest instances at {mcc}")
        return 77
    instances = sorted(f[:-4] for f in os.listdir(os.path.join(mcc, "INPUTS")) if f.endswith(".tgz"))[::step]
    failures, answered, disputed = [], 0, 0
    with tempfile.TemporaryDirectory() as work:
        for index, instance in enumerate(instances):
            if not sweep_takes(index):
                continue
            with tarfile.open(os.path.join(mcc, "INPUTS", instance + ".tgz")) as t:
                t.extractall(work)
            folder = os.path.join(work, instance)
            for ex in EXAMINATIONS:
                evidence = os.path.join(work, f"{instance}-{ex}.evidence")
                env = dict(os.environ, BK_EXAMINATION=ex, BK_TIME_CONFINEMENT=seconds, BK_MEM_CONFINEMENT="4096",
                           BK_BIN_PATH=os.path.dirname(os.path.abspath(kestrel)),
                           KESTREL_OPTIONS=f"--witness {evidence}")
                r = subprocess.run(["bash", os.path.join(root, "BenchKit_head.sh")], cwd=folder, env=env,
                                   capture_output=True, text=True, timeout=int(seconds) + 120)
                if r.returncode != 0:
                    failures.append(f"{instance} {ex}: exit status {r.returncode}: {r.stderr.strip()[:300]}")
                    continue
                key = oracle(mcc, instance, ex)
                got = [FORMULA.match(line).groups() for line in r.stdout.splitlines() if FORMULA.match(line)]
                mixed = ex.startswith("Reachability") and mixed_years(os.path.join(folder, ex + ".xml"))
                for question, answer in got:
                    answered += 1
                    expected = key.get(question.replace("-2025-", "-"), "?")
                    if expected in ("?", answer):
                        continue
                    if mixed:
                        disputed += 1
                        print(f"disputed (a file of mixed years): {question} {answer}, the key says {expected}")
                    else:
                        failures.append(f"{question}: kestrel answers {answer}, the agreed answer is {expected}")
                if got:
                    c = subprocess.run([checker, folder, evidence], capture_output=True, text=True)
                    if c.returncode != 0:
                        failures.append(f"{instance} {ex}: the evidence is not confirmed: {(c.stdout + c.stderr).strip()[:300]}")
            subprocess.run(["rm", "-rf", folder])
    print(f"{answered} answers, {disputed} disputed on files of mixed years, {len(failures)} failures")
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Many seeded mutations of the contest fixture's evidence (every
examination of tests/fixtures/mcc/Mutex-PT-2): a run's transition swapped
for another of the net's, a weight of a refutation or of a bound
certificate, a bound, its scale, or a numeric answer moved by a small
amount. On each copy, kestrel-check's outcome (0 confirmed, 2 rejected)
must be the export's: z3 answers every obligation of kestrel-check
--smtlib's output as its status says exactly when kestrel-check confirms
the copy. The mutations keep the evidence's format, so that every copy is
read by both; the cubes' atoms are left as they are (the export compares
the target with the cubes by what they hold, the checker by how they are
written: README, "The contest's evidence").

usage: contest_smtlib_mutations.py KESTREL KESTREL_CHECK FIXTURES ROOT [PER_EXAMINATION]
Exits 77 when z3 is missing."""

import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

EXAMINATIONS = ["ReachabilityCardinality", "ReachabilityFireability", "UpperBounds", "OneSafe", "QuasiLiveness"]


def transitions_of(model):
    return sorted(set(re.findall(r'<transition id="([^"]+)"', open(model).read())))


def mutable(line):
    """Whether a line carries something this test mutates."""
    return re.match(r"^(fire |weights |bound |answer [0-9])", line) is not None


def moved(word, rng):
    """An integer token, or the value of a place:value token, moved by a small amount."""
    m = re.fullmatch(r"(.*:)?(-?[0-9]+)", word)
    value = int(m.group(2)) + rng.choice([-2, -1, 1, 2])
    return (m.group(1) or "") + str(value)


def mutate(line, rng, transitions):
    words = line.split(" ")
    if words[0] == "fire":
        others = [t for t in transitions if t != words[1]]
        return "fire " + rng.choice(others)
    if words[0] == "answer":
        return "answer " + str(max(0, int(words[1]) + rng.choice([-1, 1])))
    numbers = [i for i, w in enumerate(words) if i > 0 and re.fullmatch(r"(.*:)?-?[0-9]+", w)]
    i = rng.choice(numbers)
    words[i] = moved(words[i], rng)
    return " ".join(words)


def outcome_of_export(checker, instance, copy, answers):
    e = subprocess.run([checker, "--smtlib", copy + ".smt2", instance, copy], capture_output=True, text=True)
    if e.returncode != 0:
        return 1, (e.stdout + e.stderr).strip()
    z = subprocess.run(["z3", copy + ".smt2"], capture_output=True, text=True, timeout=600)
    with open(copy + ".z3", "w") as f:
        f.write(z.stdout)
    ok = subprocess.run([sys.executable, answers, copy + ".smt2", copy + ".z3"], capture_output=True, text=True)
    return (0 if z.returncode == 0 and ok.stdout.startswith("ok ") else 2), ok.stdout.strip()


def main():
    kestrel, checker, fixtures, root = sys.argv[1:5]
    per = int(sys.argv[5]) if len(sys.argv) > 5 else 40
    if shutil.which("z3") is None:
        print("skipped: z3 is not installed")
        return 77
    answers = os.path.join(root, "bench", "smt_answers.py")
    instance = os.path.join(fixtures, "Mutex-PT-2")
    transitions = transitions_of(os.path.join(instance, "model.pnml"))
    failures, counts = [], {0: 0, 2: 0}
    with tempfile.TemporaryDirectory() as work:
        for ex in EXAMINATIONS:
            evidence = os.path.join(work, ex + ".evidence")
            subprocess.run([kestrel, "--mcc", ex, instance, "--witness", evidence], capture_output=True, check=True)
            lines = open(evidence).read().split("\n")
            places = [i for i, line in enumerate(lines) if mutable(line)]
            rng = random.Random(ex)
            for k in range(per):
                copy_lines = list(lines)
                at = rng.choice(places)
                copy_lines[at] = mutate(lines[at], rng, transitions)
                if copy_lines == lines:
                    continue
                copy = os.path.join(work, f"{ex}-{k}.evidence")
                with open(copy, "w") as f:
                    f.write("\n".join(copy_lines))
                c = subprocess.run([checker, instance, copy], capture_output=True, text=True)
                got, said = outcome_of_export(checker, instance, copy, answers)
                if c.returncode not in counts or got != c.returncode:
                    failures.append(f"{ex} #{k} (line {at + 1}: {lines[at]!r} -> {copy_lines[at]!r}): kestrel-check "
                                    f"{c.returncode} ({c.stdout.strip()[:160]}), the export {got} ({said[:160]})")
                else:
                    counts[got] += 1
    print(f"{counts[0]} copies confirmed and {counts[2]} rejected by both, {len(failures)} disagreements")
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures or counts[2] == 0 else 0


if __name__ == "__main__":
    sys.exit(main())

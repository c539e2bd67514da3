#!/usr/bin/env python3
"""Runs kestrel on the Model Checking Contest's instances as the contest runs
a tool (BenchKit_head.sh in the instance folder, with BK_EXAMINATION,
BK_TIME_CONFINEMENT, BK_MEM_CONFINEMENT and BK_BIN_PATH), scores its answer
lines against the agreed answers (oracle/) and puts them beside what the
2025 tools answered (answers-2025.csv).

usage: bench/mcc_bench.py [--inputs DIR] [--kestrel BIN] [--time S] [--mem MIB]
                          [--jobs N] [--examinations EX,...] [--instances REGEX]
                          [--sample N] [--check] [--out CSV] [--plot PNG]

With --check, every file's answers are written with their evidence
(kestrel --witness) and kestrel-check (beside kestrel) checks it; a file
whose evidence it does not confirm is reported and counts as a failure.

Every answer is timed as it is printed (kestrel prints each as soon as it is
known). A file whose question ids are not all of 2025 (some archives mix ids
of 2023 and 2024 into a 2025 file) may be answered by a key for other
questions: a disagreement there is counted as "disputed", to be settled by
the evidence (kestrel-check), not as wrong. Writes one CSV row per question
and prints a table per examination: questions, answered, right, wrong,
disputed, and what TAPAAL, ITS-Tools and SMPT answered in 2025; --plot draws
the answers against the time they took (gnuplot; bench/mcc_plot.py draws
that and the answers beside the 2025 tools' from the CSV).
"""

import argparse
import collections
import concurrent.futures
import csv
import datetime
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
EXAMINATIONS = {
    "ReachabilityCardinality": "RC",
    "ReachabilityFireability": "RF",
    "UpperBounds": "UB",
    "OneSafe": "OS",
    "QuasiLiveness": "QL",
}
TOOLS = ("Tapaal", "ITS-Tools", "smpt")
FORMULA = re.compile(r"^FORMULA (\S+) (\S+)(?: TECHNIQUES(.*))?$")


def oracle_id(xml_id):
    """The oracle's id of a question: the XML's without "-2025"."""
    return xml_id.replace("-2025-", "-")


def read_oracle(inputs, instance, ex):
    path = os.path.join(inputs, "oracle", f"{instance}-{EXAMINATIONS[ex]}.out")
    answers = {}
    if os.path.exists(path):
        for line in open(path):
            m = FORMULA.match(line.strip())
            if m:
                answers[m.group(1)] = m.group(2)
    return answers


def read_table(inputs):
    """answers-2025.csv by (instance, examination): its rows."""
    rows = collections.defaultdict(list)
    with open(os.path.join(inputs, "answers-2025.csv"), newline="") as f:
        for r in csv.DictReader(f):
            rows[(r["instance"], r["examination"])].append(r)
    return rows


UNPACKING = collections.defaultdict(threading.Lock)
UNPACKING_LOCK = threading.Lock()


def unpack(inputs, instance, scratch):
    """The instance's folder, unpacked once (the files of one instance run
    in parallel wait for the first to unpack it)."""
    folder = os.path.join(scratch, instance)
    with UNPACKING_LOCK:
        lock = UNPACKING[instance]
    with lock:
        if not os.path.isdir(folder):
            with tarfile.open(os.path.join(inputs, "INPUTS", instance + ".tgz")) as t:
                t.extractall(scratch)
    return folder


def run_file(args, instance, ex, scratch):
    """Runs BenchKit_head.sh for one examination of one instance; returns
    (answers {id: (value, seconds, techniques)}, wall seconds, peak KiB, status)."""
    folder = unpack(args.inputs, instance, scratch)
    env = dict(os.environ, BK_EXAMINATION=ex, BK_TIME_CONFINEMENT=str(args.time),
               BK_MEM_CONFINEMENT=str(args.mem), BK_BIN_PATH=os.path.dirname(os.path.abspath(args.kestrel)))
    timing = tempfile.NamedTemporaryFile(delete=False)
    timing.close()
    cmd = ["/usr/bin/time", "-f", "%M", "-o", timing.name, "bash", os.path.join(ROOT, "BenchKit_head.sh")]
    evidence = os.path.join(scratch, f"{instance}-{ex}.evidence") if args.check else ""
    if evidence:
        env["KESTREL_OPTIONS"] = f"--witness {evidence}"
    start = time.monotonic()
    answers = {}
    p = subprocess.Popen(cmd, cwd=folder, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    guard = threading.Timer(args.time + 60, p.kill)
    guard.start()
    for line in p.stdout:
        m = FORMULA.match(line.strip())
        if m and m.group(2) not in ("CANNOT_COMPUTE", "DO_NOT_COMPETE"):
            answers[m.group(1)] = (m.group(2), time.monotonic() - start, (m.group(3) or "").strip())
    status = p.wait()
    guard.cancel()
    wall = time.monotonic() - start
    try:
        peak = int(open(timing.name).read().split()[-1])
    except (ValueError, IndexError):
        peak = 0
    os.unlink(timing.name)
    checked = check_evidence(args, folder, evidence) if evidence else ""
    return answers, wall, peak, status, checked


def check_evidence(args, folder, evidence):
    """kestrel-check's verdict on a file's evidence: "" when confirmed."""
    checker = os.path.join(os.path.dirname(os.path.abspath(args.kestrel)), "kestrel-check")
    if not os.path.exists(evidence):
        return "no evidence file"
    r = subprocess.run([checker, folder, evidence], capture_output=True, text=True)
    os.unlink(evidence)
    return "" if r.returncode == 0 else (r.stdout + r.stderr).strip()


def questions_of(table, instance, ex):
    """The questions of a file: (xml id, shape, consensus, 2025 tools)."""
    if ex in ("OneSafe", "QuasiLiveness"):
        rows = table.get((instance, ex), [])
        return [(ex, r["shape"], r["consensus"], r["answered_in_2025_by"].split()) for r in rows] or \
            [(ex, "", "?", [])]
    return [(r["formula"], r["shape"], r["consensus"], r["answered_in_2025_by"].split())
            for r in table.get((instance, ex), [])]


def score(args, instance, ex, answers, table):
    oracle = read_oracle(args.inputs, instance, ex)
    questions = questions_of(table, instance, ex)
    mixed = any(("-2025-" not in q[0]) for q in questions if ex not in ("OneSafe", "QuasiLiveness", "UpperBounds"))
    rows = []
    for xml_id, shape, consensus, tools in questions:
        key = xml_id if ex in ("OneSafe", "QuasiLiveness") else oracle_id(xml_id)
        expected = oracle.get(key, consensus if consensus else "?")
        got = answers.get(xml_id)
        if got is None:
            verdict = "none"
        elif expected == "?":
            verdict = "unknown"
        elif got[0] == expected:
            verdict = "right"
        else:
            verdict = "disputed" if mixed else "wrong"
        rows.append({
            "instance": instance, "examination": ex, "formula": xml_id, "shape": shape,
            "answer": got[0] if got else "", "oracle": expected, "verdict": verdict,
            "seconds": f"{got[1]:.3f}" if got else "", "techniques": got[2] if got else "",
            "tools_2025": " ".join(tools), "mixed_file": "yes" if mixed else "no",
        })
    for xml_id in set(answers) - {q[0] for q in questions}:
        rows.append({"instance": instance, "examination": ex, "formula": xml_id, "shape": "", "answer":
                     answers[xml_id][0], "oracle": "?", "verdict": "unasked", "seconds": f"{answers[xml_id][1]:.3f}",
                     "techniques": answers[xml_id][2], "tools_2025": "", "mixed_file": "yes" if mixed else "no"})
    return rows


def summary(rows):
    """Per examination (and shape for the reachability ones): counts."""
    groups = collections.OrderedDict()
    for r in rows:
        name = r["examination"] + (f" ({r['shape']})" if r["examination"].startswith("Reachability") else "")
        g = groups.setdefault(name, collections.Counter())
        g["questions"] += 1
        g[r["verdict"]] += 1
        if r["verdict"] not in ("none", "unasked"):
            g["answered"] += 1
        for tool in TOOLS:
            if tool in r["tools_2025"].split():
                g[tool] += 1
    return groups


def print_table(groups, out=sys.stdout):
    head = ["examination", "questions", "answered", "right", "wrong", "disputed", "unknown"] + list(TOOLS)
    print("| " + " | ".join(head) + " |", file=out)
    print("|" + "|".join(["---"] + ["---:"] * (len(head) - 1)) + "|", file=out)
    for name, g in groups.items():
        print("| " + " | ".join([name] + [str(g[k]) for k in head[1:]]) + " |", file=out)


def plot(rows, path):
    """The cactus of bench/mcc_plot.py: the answers against the time they
    took, a line per examination (RC and RF split by shape) and one for all."""
    if shutil.which("gnuplot") is None:
        print("no plot: gnuplot is missing")
        return
    sys.path.insert(0, HERE)
    sys.dont_write_bytecode = True  # no __pycache__ in the tree
    import mcc_plot
    drawn = mcc_plot.draw_cactus(rows, path)
    print(f"plot: {path} ({drawn} answers)" if drawn else "no plot: no answers")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--inputs", default=os.path.join(ROOT, "..", "shared", "mcc"))
    ap.add_argument("--kestrel", default=os.path.join(ROOT, "build", "kestrel"))
    ap.add_argument("--time", type=int, default=60, help="BK_TIME_CONFINEMENT per file (seconds)")
    ap.add_argument("--mem", type=int, default=16384, help="BK_MEM_CONFINEMENT per file (MiB)")
    ap.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    ap.add_argument("--examinations", default=",".join(EXAMINATIONS))
    ap.add_argument("--instances", default="", help="only instances whose name matches this regular expression")
    ap.add_argument("--sample", type=int, default=0, help="every N-th instance only (a fixed sample)")
    ap.add_argument("--check", action="store_true", help="check every file's evidence with kestrel-check")
    ap.add_argument("--out", default="")
    ap.add_argument("--plot", default="")
    args = ap.parse_args()
    table = read_table(args.inputs)
    instances = sorted(f[:-4] for f in os.listdir(os.path.join(args.inputs, "INPUTS")) if f.endswith(".tgz"))
    if args.instances:
        instances = [i for i in instances if re.search(args.instances, i)]
    if args.sample > 1:
        instances = instances[::args.sample]
    exams = [e for e in args.examinations.split(",") if e]
    for e in exams:
        if e not in EXAMINATIONS:
            sys.exit(f"unknown examination {e} ({', '.join(EXAMINATIONS)})")
    stamp = datetime.datetime.now().strftime("%Y%m%d-%H%M%S")
    out = args.out or os.path.join(ROOT, "bench", "results", f"mcc-{stamp}.csv")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    scratch = tempfile.mkdtemp(prefix="kestrel-mcc-")
    rows, files, unconfirmed = [], [], []
    lock = threading.Lock()

    def one(instance, ex):
        answers, wall, peak, status, checked = run_file(args, instance, ex, scratch)
        scored = score(args, instance, ex, answers, table)
        with lock:
            rows.extend(scored)
            files.append((instance, ex, wall, peak, status))
            wrong = sum(r["verdict"] == "wrong" for r in scored)
            print(f"{instance} {ex}: {sum(r['verdict'] not in ('none', 'unasked') for r in scored)}/{len(scored)} "
                  f"answered in {wall:.1f} s, {peak // 1024} MB" + (f", {wrong} WRONG" if wrong else "")
                  + (f", EVIDENCE NOT CONFIRMED: {checked}" if checked else ""), flush=True)
            if checked:
                unconfirmed.append((instance, ex, checked))

    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            for f in [pool.submit(one, i, e) for i in instances for e in exams]:
                f.result()
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    fields = ["instance", "examination", "formula", "shape", "answer", "oracle", "verdict", "seconds", "techniques",
              "tools_2025", "mixed_file"]
    with open(out, "w", newline="") as f:
        w = csv.DictWriter(f, fieldnames=fields)
        w.writeheader()
        w.writerows(sorted(rows, key=lambda r: (r["instance"], r["examination"], r["formula"])))
    with open(out[:-4] + "-files.csv", "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["instance", "examination", "wall_s", "peak_kib", "exit_status"])
        w.writerows(sorted(files))
    print_table(summary(rows))
    walls = sorted(x[2] for x in files)
    peaks = sorted(x[3] for x in files)
    if walls:
        print(f"files: {len(files)}; wall per file median {walls[len(walls) // 2]:.1f} s, largest {walls[-1]:.1f} s; "
              f"peak memory median {peaks[len(peaks) // 2] // 1024} MB, largest {peaks[-1] // 1024} MB")
    print(f"rows: {out}")
    if args.plot:
        plot(rows, args.plot)
    if args.check:
        print(f"evidence: {len(files) - len(unconfirmed)} of {len(files)} files confirmed by kestrel-check")
    return 1 if any(r["verdict"] == "wrong" for r in rows) or unconfirmed else 0


if __name__ == "__main__":
    sys.exit(main())

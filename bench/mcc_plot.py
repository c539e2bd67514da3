#!/usr/bin/env python3
"""Draws what kestrel answered in a run of bench/mcc_bench.py beside what
TAPAAL, ITS-Tools and SMPT answered in the 2025 contest on the same
questions, from the CSV mcc_bench.py writes (one row per question: instance,
examination, formula, shape, answer, oracle, verdict, seconds, techniques,
tools_2025, mixed_file).

The bars (--out): per group of questions (ReachabilityCardinality and
ReachabilityFireability each split into the coverability-shaped questions,
shape "cov", and the others; UpperBounds; OneSafe; QuasiLiveness) the share
of its questions answered, the count above each bar. kestrel's bar is split
into answers that agree with the agreed answer, answers to questions without
one or disputed (a file that mixes the ids of other years), and wrong
answers. A tool's bar counts the questions whose answered_in_2025_by names
it. Answers to ids that the table does not ask (verdict "unasked") count in
no group.

The cactus (--cactus): kestrel's answers against the seconds after the start
of their file (log scale), one line per group and one for all, counting the
answers that agree with the agreed answer or have none (as mcc_bench.py
--plot does).

Without a CSV it draws the newest mcc-*.csv under --results (not the
-files.csv beside it); when there is none, it says how to make one and
exits 2.

usage: bench/mcc_plot.py [CSV] [--out PNG] [--cactus PNG] [--results DIR] [--title T]
Needs gnuplot (Debian's gnuplot-nox). Prints the counts it drew."""

import argparse
import collections
import csv
import glob
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # no __pycache__ in the tree, as with python3 -B

import cactus  # noqa: E402

GROUPS = [
    ("ReachabilityCardinality", "cov", "RC cov"),
    ("ReachabilityCardinality", "other", "RC other"),
    ("ReachabilityFireability", "cov", "RF cov"),
    ("ReachabilityFireability", "other", "RF other"),
    ("UpperBounds", None, "UB"),
    ("OneSafe", None, "OS"),
    ("QuasiLiveness", None, "QL"),
]
# The names in answered_in_2025_by, and as drawn.
TOOLS = [("Tapaal", "TAPAAL"), ("ITS-Tools", "ITS-Tools"), ("smpt", "SMPT")]
ANSWERED = ("right", "wrong", "disputed", "unknown")


def group_of(row):
    """The label of the row's group, or None for an unasked id or an
    examination outside the groups."""
    if row["verdict"] == "unasked":
        return None
    for ex, shape, label in GROUPS:
        if row["examination"] == ex and (shape is None or (row["shape"] == "cov") == (shape == "cov")):
            return label
    return None


def count(rows):
    """{group label: Counter} in the order of GROUPS, groups without a
    question left out."""
    counts = {label: collections.Counter() for _, _, label in GROUPS}
    for r in rows:
        label = group_of(r)
        if label is None:
            continue
        c = counts[label]
        c["questions"] += 1
        c[r["verdict"]] += 1
        if r["verdict"] in ANSWERED:
            c["kestrel"] += 1
        named = r["tools_2025"].split()
        for key, _ in TOOLS:
            if key in named:
                c[key] += 1
    return {label: c for label, c in counts.items() if c["questions"]}


def print_counts(counts, unasked, out=sys.stdout):
    head = ["group", "questions", "kestrel", "right", "wrong", "disputed", "no agreed answer"] + \
        [name for _, name in TOOLS]
    keys = ["questions", "kestrel", "right", "wrong", "disputed", "unknown"] + [key for key, _ in TOOLS]
    print("| " + " | ".join(head) + " |", file=out)
    print("|" + "|".join(["---"] + ["---:"] * (len(head) - 1)) + "|", file=out)
    for label, c in counts.items():
        print("| " + " | ".join([label] + [str(c[k]) for k in keys]) + " |", file=out)
    if unasked:
        print(f"answers to ids the table does not ask (in no group): {unasked}", file=out)


def draw_bars(counts, out, title):
    """One cluster of four bars per group: kestrel (split by verdict) and the
    three 2025 tools, as a share of the group's questions."""
    width = 0.2
    # (key in the legend, colour, [(x, bottom %, top %, count or None)]).
    series = [("kestrel: agrees with the agreed answer", "#1b7837", []),
              ("kestrel: no agreed answer, or disputed", "#a6dba0", []),
              ("kestrel: wrong", "#d7191c", []),
              ("TAPAAL 2025", "#2166ac", []),
              ("ITS-Tools 2025", "#f4a582", []),
              ("SMPT 2025", "#8073ac", [])]
    labels = []
    tics = []
    for i, (label, c) in enumerate(counts.items()):
        n = c["questions"]
        share = lambda k: 100.0 * k / n  # noqa: E731
        x = i - 1.5 * width
        bottom = 0.0
        for s, k in ((0, c["right"]), (1, c["unknown"] + c["disputed"]), (2, c["wrong"])):
            series[s][2].append((x, bottom, bottom + share(k)))
            bottom += share(k)
        labels.append((x, bottom, c["kestrel"]))
        for j, (key, _) in enumerate(TOOLS, 1):
            xj = i + (j - 1.5) * width
            series[2 + j][2].append((xj, 0.0, share(c[key])))
            labels.append((xj, share(c[key]), c[key]))
        tics.append(f'"{label}\\n{n} questions" {i}')
    if os.path.dirname(out):
        os.makedirs(os.path.dirname(out), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        plots = []
        for s, (key, colour, boxes) in enumerate(series):
            data = os.path.join(tmp, f"{s}.dat")
            with open(data, "w") as f:
                for x, lo, hi in boxes:
                    f.write(f"{x!r} {lo!r} {hi!r}\n")
            plots.append(f"'{data}' using 1:(($2+$3)/2):({width / 2!r}):(($3-$2)/2) with boxxyerror "
                         f"fs solid 0.9 noborder lc rgb '{colour}' title '{key}'")
        label_data = os.path.join(tmp, "labels.dat")
        with open(label_data, "w") as f:
            for x, y, k in labels:
                f.write(f"{x!r} {y!r} {k}\n")
        plots.append(f"'{label_data}' using 1:($2+1.5):3 with labels font ',8' notitle")
        script = "\n".join([
            "set terminal pngcairo size 1100,650",
            f"set output '{out}'",
            f"set title \"{title}\"",
            "set ylabel 'questions answered (% of the group)'",
            "set yrange [0:108]",
            "set ytics 0,20,100",
            f"set xrange [-0.6:{len(counts) - 0.4!r}]",
            f"set xtics ({', '.join(tics)}) scale 0",
            "set key tmargin center horizontal maxrows 2 font ',9'",
            "set bmargin 4",
            "set grid ytics",
            "plot " + ", ".join(plots),
        ])
        subprocess.run(["gnuplot"], input=script, text=True, check=True)


def draw_cactus(rows, out, title="kestrel's answers against the time they took"):
    """kestrel's answers that agree with the agreed answer or have none,
    against the seconds after the start of their file: a line per group and
    one for all. Returns the number of answers drawn."""
    times = collections.OrderedDict((label, []) for _, _, label in GROUPS)
    questions = collections.Counter()
    step = 0.0
    for r in rows:
        label = group_of(r)
        if label is None:
            continue
        questions[label] += 1
        if r["seconds"] and r["verdict"] in ("right", "unknown"):
            times[label].append(float(r["seconds"]))
            step = max(step, cactus.resolution(r["seconds"]))
    every = sorted(t for ts in times.values() for t in ts)
    if not every:
        return 0
    # A line's key: the answers drawn of the group's questions.
    lines = {label: (sorted(ts), questions[label], step) for label, ts in times.items() if ts}
    if len(lines) > 1:
        lines["all"] = (every, sum(questions.values()), step)
    cactus.draw(lines, out, title, xlabel="answers (agreeing with the agreed answer, or without one)",
                ylabel="seconds after the start of the file (log scale)", key_at="right bottom")
    return len(every)


def newest_csv(results):
    found = [p for p in glob.glob(os.path.join(results, "mcc-*.csv")) if not p.endswith("-files.csv")]
    return max(found, key=lambda p: (os.path.getmtime(p), p)) if found else None


def main():
    ap = argparse.ArgumentParser(description="kestrel's contest answers beside the 2025 tools'")
    ap.add_argument("csv", nargs="?", help="a CSV of bench/mcc_bench.py (default: the newest under --results)")
    ap.add_argument("--out", default="mcc-answers.png", help="the bars")
    ap.add_argument("--cactus", default="", help="also the cactus of kestrel's answers against time")
    ap.add_argument("--results", default=os.path.join(os.path.dirname(HERE), "bench", "results"))
    ap.add_argument("--title", default="questions answered: kestrel against the 2025 contest's tools")
    args = ap.parse_args()
    if shutil.which("gnuplot") is None:
        print("mcc_plot.py: gnuplot is missing (Debian: gnuplot-nox; scripts/install-deps.sh installs it)",
              file=sys.stderr)
        return 2
    path = args.csv or newest_csv(args.results)
    if path is None:
        print(f"mcc_plot.py: no contest benchmark CSV yet (no mcc-*.csv in {args.results}); "
              "bench/mcc_bench.py writes one, or name a CSV", file=sys.stderr)
        return 2
    with open(path, newline="") as f:
        rows = list(csv.DictReader(f))
    missing = {"examination", "shape", "verdict", "seconds", "tools_2025"} - set(rows[0] if rows else ())
    if missing:
        print(f"mcc_plot.py: {path} is not a CSV of mcc_bench.py" +
              (f" (no column {', '.join(sorted(missing))})" if rows else " (no rows)"), file=sys.stderr)
        return 2
    counts = count(rows)
    if not counts:
        print(f"mcc_plot.py: no question of RC, RF, UB, OS or QL in {path}", file=sys.stderr)
        return 2
    print(f"{path}:")
    print_counts(counts, sum(r["verdict"] == "unasked" for r in rows))
    draw_bars(counts, args.out, args.title)
    print(f"plot: {args.out}")
    if args.cactus:
        drawn = draw_cactus(rows, args.cactus)
        print(f"cactus: {args.cactus} ({drawn} answers)" if drawn else "cactus: none drawn (no answers with a time)")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Draws a cactus plot of benchmark runs written by scripts/bench.sh: for
each setting, the models it decides (x) against the wall seconds the k-th
fastest of them took (y), so that a line further right decides more and a
line lower decides faster. A setting is a mode of a CSV file; a label may
be given as LABEL=FILE. With repeated runs (bench.sh --repeat), a model
counts with the median of its runs, an undecided run counting as endless:
decided in more than half of its runs, or not at all.

usage: bench/cactus.py [--out PNG] [--models REGEX] [--title T] [LABEL=]CSV...
Needs gnuplot (Debian's gnuplot-nox). Prints what it drew."""

import argparse
import csv
import math
import os
import re
import statistics
import subprocess
import sys
import tempfile

DECIDED = ("SAFE", "UNSAFE")


def settings(spec, models):
    """{label: sorted times} for one [LABEL=]CSV argument, a setting per mode."""
    label, _, path = spec.rpartition("=")
    label = label or os.path.splitext(os.path.basename(path))[0]
    runs = {}
    with open(path, newline="") as f:
        for r in csv.DictReader(f):
            if models and not re.search(models, r["model"]):
                continue
            t = float(r["wall_s"]) if r["verdict"] in DECIDED else math.inf
            runs.setdefault(r["mode"], {}).setdefault(r["model"], []).append(t)
    modes = sorted(runs)
    out = {}
    for mode in modes:
        times = sorted(t for t in (statistics.median(ts) for ts in runs[mode].values()) if t != math.inf)
        out[label if len(modes) == 1 else f"{label} {mode}"] = (times, len(runs[mode]))
    return out


def main():
    ap = argparse.ArgumentParser(description="cactus plot of bench.sh CSVs")
    ap.add_argument("csv", nargs="+", help="[LABEL=]FILE.csv")
    ap.add_argument("--out", default="cactus.png")
    ap.add_argument("--models", default="", help="only models whose name matches this regular expression")
    ap.add_argument("--title", default="models decided against wall time")
    args = ap.parse_args()
    lines = {}
    for spec in args.csv:
        lines.update(settings(spec, args.models))
    if not lines:
        print("cactus.py: no runs", file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory() as tmp:
        plots = []
        for i, (label, (times, total)) in enumerate(lines.items()):
            data = os.path.join(tmp, f"{i}.dat")
            with open(data, "w") as f:
                for k, t in enumerate(times, 1):
                    f.write(f"{k} {max(t, 0.005)}\n")
            title = f"{label}: {len(times)} of {total}".replace('"', "'")
            plots.append(f"'{data}' using 1:2 with linespoints title \"{title}\"")
            print(f"{label}: {len(times)} of {total} decided, total {sum(times):.2f} s")
        script = "\n".join([
            "set terminal pngcairo size 900,600",
            f"set output '{args.out}'",
            f"set title \"{args.title}\"",
            "set xlabel 'models decided'",
            "set ylabel 'wall seconds (log scale)'",
            "set logscale y",
            "set key left top",
            "set grid",
            "plot " + ", ".join(plots),
        ])
        subprocess.run(["gnuplot"], input=script, text=True, check=True)
    print(f"plot: {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

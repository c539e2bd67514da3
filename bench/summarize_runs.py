#!/usr/bin/env python3
"""Summarises repeated runs in CSVs written by scripts/bench.sh (--repeat N).

With one CSV: per model and mode, the number of runs, how many gave a
verdict, and the minimum, median and maximum wall seconds of those; then
the models decided in some runs but not in all (the ones whose outcome
depends on the run), and the counts of models decided in every run, in
some, and in none.

With two CSVs (A, then B, e.g. two settings or two binaries): for each
mode both ran, the models each decides in every run, and the summed median
wall seconds over the models both decide in every run, B against A.

usage: bench/summarize_runs.py A.csv [B.csv] [--all]
  --all  print the per-model table for every model, not only the flaky ones
Exit status 0 (it reports, it does not judge)."""

import argparse
import csv
import statistics
import sys

DECIDED = ("SAFE", "UNSAFE")


def load(path):
    """{(model, mode): [(verdict, wall), ...]} in file order."""
    rows = {}
    with open(path, newline="") as f:
        for r in csv.DictReader(f):
            rows.setdefault((r["model"], r["mode"]), []).append((r["verdict"], float(r["wall_s"])))
    return rows


def decided_walls(runs):
    return [w for v, w in runs if v in DECIDED]


def summarise(path, show_all):
    rows = load(path)
    every = some = none = 0
    flaky = []
    print(f"{path}:")
    print(f"{'model':50} {'mode':4} {'runs':>4} {'decided':>7} {'min_s':>9} {'median_s':>9} {'max_s':>9}")
    for (model, mode), runs in rows.items():
        walls = decided_walls(runs)
        if len(walls) == len(runs):
            every += 1
        elif walls:
            some += 1
            flaky.append((model, mode))
        else:
            none += 1
        if show_all or (walls and len(walls) < len(runs)):
            spread = ("%9.4f %9.4f %9.4f" % (min(walls), statistics.median(walls), max(walls))) if walls else \
                "%9s %9s %9s" % ("-", "-", "-")
            print(f"{model:50} {mode:4} {len(runs):4d} {len(walls):7d} {spread}")
    print(f"decided in every run: {every}, in some runs only: {some}, in none: {none}")
    if flaky:
        print("decided in some runs only: " + ", ".join(f"{m} ({mode})" for m, mode in flaky))
    return rows


def compare(a_path, b_path):
    a, b = load(a_path), load(b_path)
    for mode in sorted({k[1] for k in a} & {k[1] for k in b}):
        models = sorted({k[0] for k in a if k[1] == mode} & {k[0] for k in b if k[1] == mode})
        def every(rows, m):
            runs = rows[(m, mode)]
            return len(decided_walls(runs)) == len(runs)
        da = [m for m in models if every(a, m)]
        db = [m for m in models if every(b, m)]
        both = [m for m in models if every(a, m) and every(b, m)]
        sa = sum(statistics.median(decided_walls(a[(m, mode)])) for m in both)
        sb = sum(statistics.median(decided_walls(b[(m, mode)])) for m in both)
        print(f"mode {mode}: {len(models)} models; decided in every run: A {len(da)}, B {len(db)}")
        print(f"  summed median wall seconds over the {len(both)} both decide: A {sa:.4f}, B {sb:.4f}"
              + (f" (B/A {sb / sa:.2f})" if sa > 0 else ""))
        only_a = sorted(set(da) - set(db))
        only_b = sorted(set(db) - set(da))
        if only_a:
            print("  only A: " + ", ".join(only_a))
        if only_b:
            print("  only B: " + ", ".join(only_b))


def main():
    ap = argparse.ArgumentParser(description="repeated bench.sh runs")
    ap.add_argument("csv", nargs="+")
    ap.add_argument("--all", action="store_true")
    args = ap.parse_args()
    if len(args.csv) > 2:
        ap.error("one or two CSV files")
    for path in args.csv:
        summarise(path, args.all)
        print()
    if len(args.csv) == 2:
        compare(args.csv[0], args.csv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Compares the concurrent mode C with the single modes F and B in a CSV
written by scripts/bench.sh. On every model that both F and B finish, the
concurrent mode should take at most 1.2 times the smaller of their wall times
and at most 1.5 times the larger of their peak memory. Prints one line per
such model and a summary; runs shorter than --min-wall seconds (default 0.5)
are listed but counted apart, since process start-up and the clock's
resolution dominate them (0.0001 s as bench.sh writes seconds, 0.01 s in the
CSVs of older runs; a time of 0 counts as that resolution in a ratio). Then
lists the models that only one single mode finished, C against that mode.

usage: bench/compare_modes.py RESULTS.csv [--min-wall S]
Exit status 0 (it reports, it does not judge)."""

import argparse
import csv
import sys

WALL_FACTOR = 1.2
RSS_FACTOR = 1.5
FINISHED = ("SAFE", "UNSAFE")


def resolution(*fields):
    """The coarsest resolution of the given seconds as written ("0.01" and
    "0.00": 0.01; "0.0012": 0.0001), the smallest time they can tell from 0."""
    step = 0.0
    for text in fields:
        digits = len(text.partition(".")[2])
        step = max(step, 10.0 ** -digits)
    return step


def main():
    ap = argparse.ArgumentParser(description="C versus F and B in a bench.sh CSV")
    ap.add_argument("csv")
    ap.add_argument("--min-wall", type=float, default=0.5)
    args = ap.parse_args()
    runs = {}
    order = []
    with open(args.csv, newline="") as f:
        for row in csv.DictReader(f):
            if row["model"] not in runs:
                order.append(row["model"])
            runs.setdefault(row["model"], {})[row["mode"]] = row
    lines = []
    tally = {"short": [0, 0, 0], "long": [0, 0, 0]}  # models, wall misses, memory misses
    c_lost = []
    for model in order:
        modes = runs[model]
        if not all(m in modes for m in "CFB"):
            continue
        c, fw, bw = modes["C"], modes["F"], modes["B"]
        if fw["verdict"] not in FINISHED or bw["verdict"] not in FINISHED:
            if c["verdict"] not in FINISHED and (fw["verdict"] in FINISHED or bw["verdict"] in FINISHED):
                c_lost.append(model)
            continue
        best_wall = min(float(fw["wall_s"]), float(bw["wall_s"]))
        top_rss = max(float(fw["rss_mb"]), float(bw["rss_mb"]))
        if c["verdict"] in FINISHED:
            wall_ratio = float(c["wall_s"]) / max(best_wall, resolution(c["wall_s"], fw["wall_s"], bw["wall_s"]))
            rss_ratio = float(c["rss_mb"]) / top_rss
        else:
            wall_ratio = rss_ratio = float("inf")
        band = "long" if best_wall >= args.min_wall else "short"
        t = tally[band]
        t[0] += 1
        wall_miss = wall_ratio > WALL_FACTOR
        rss_miss = rss_ratio > RSS_FACTOR
        t[1] += wall_miss
        t[2] += rss_miss
        lines.append((model, c["verdict"], c["wall_s"], fw["wall_s"], bw["wall_s"], wall_ratio,
                      c["rss_mb"], fw["rss_mb"], bw["rss_mb"], rss_ratio,
                      ("wall " if wall_miss else "") + ("memory" if rss_miss else ""), band))
    if not lines:
        print("no model that both F and B finished (with a C run) in %s" % args.csv)
        return 0
    width = max(len(x[0]) for x in lines)
    fmt = "%-{0}s %-7s %7s %7s %7s %6s  %8s %8s %8s %6s  %s".format(width)
    print(fmt % ("model", "C", "C_wall", "F_wall", "B_wall", "ratio", "C_rss", "F_rss", "B_rss", "ratio",
                 "misses"))
    for x in lines:
        print(fmt % (x[0], x[1], x[2], x[3], x[4], "%.2f" % x[5], x[6], x[7], x[8], "%.2f" % x[9],
                     x[10] + ("" if x[11] == "long" else " (short run)")))
    print()
    for band, label in (("long", ">= %.1f s" % args.min_wall), ("short", "< %.1f s" % args.min_wall)):
        n, wall, rss = tally[band]
        print("models whose faster single mode took %s: %d; C wall > %.1f x min(F,B): %d; "
              "C peak memory > %.1f x max(F,B): %d" % (label, n, WALL_FACTOR, wall, RSS_FACTOR, rss))
    if c_lost:
        print("C did not finish although F or B did: " + ", ".join(c_lost))
    one_mode(runs, order, args.min_wall)
    return 0


def one_mode(runs, order, min_wall):
    """Models that only one single mode finished: C against that mode."""
    lines = []
    c_only = []
    for model in order:
        modes = runs[model]
        if not all(m in modes for m in "CFB"):
            continue
        done = [m for m in "FB" if modes[m]["verdict"] in FINISHED]
        if not done and modes["C"]["verdict"] in FINISHED:
            c_only.append("%s (%s s)" % (model, modes["C"]["wall_s"]))
        if len(done) != 1:
            continue
        single = modes[done[0]]
        c = modes["C"]
        ratio = (float(c["wall_s"]) / max(float(single["wall_s"]), resolution(c["wall_s"], single["wall_s"]))
                 if c["verdict"] in FINISHED else float("inf"))
        lines.append((model, done[0], c["verdict"], c["wall_s"], single["wall_s"], ratio,
                      float(single["wall_s"]) >= min_wall))
    if c_only:
        print()
        print("Models only C finished: " + ", ".join(c_only))
    if not lines:
        return
    print()
    print("Models that only one single mode finished (C against that mode):")
    width = max(len(x[0]) for x in lines)
    fmt = "%-{0}s %-4s %-7s %8s %8s %7s  %s".format(width)
    print(fmt % ("model", "mode", "C", "C_wall", "wall", "ratio", ""))
    for x in lines:
        note = ("C slower than %.1f x" % WALL_FACTOR if x[5] > WALL_FACTOR else "") + \
            ("" if x[6] else " (short run)")
        print(fmt % (x[0], x[1], x[2], x[3], x[4], "%.2f" % x[5], note.strip()))


if __name__ == "__main__":
    sys.exit(main())
